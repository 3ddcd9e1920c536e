#include "location/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <langinfo.h>

namespace trovela {

namespace {

constexpr const char* fallbackCharset = "WINDOWS-1251";
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// Bytes of text in the code page, without zero bytes except the separators that
// decode8bitEach puts between texts, become UTF-8; a zero byte stays a zero byte.
// The platform's converter is chosen here and nowhere else.
std::string toUtf8(std::vector<char>& bytes) {
    const std::string charset = eightBitCharset();
    const auto failed = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
    iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == failed) {
        converter = iconv_open("UTF-8", fallbackCharset);
    }
    std::string out;
    if (converter == failed) {
        // No converter at all: ASCII stays, every other byte is unknown.
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80) {
                out.push_back(c);
            } else {
                out.append(replacementCharacter);
            }
        }
        return out;
    }

    // An 8-bit character becomes at most three bytes of UTF-8 (the BMP); grow if not.
    out.resize(bytes.size() * 3 + 16);
    char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    auto convert = [&](char** input, std::size_t* inputLeft) {
        for (;;) {
            char* outPtr = out.data() + written;
            std::size_t outLeft = out.size() - written;
            std::size_t result = iconv(converter, input, inputLeft, &outPtr, &outLeft);
            written = static_cast<std::size_t>(outPtr - out.data());
            if (result != static_cast<std::size_t>(-1)) {
                return;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            if (input == nullptr || *inputLeft == 0) {
                return;
            }
            // EILSEQ (not a character of the code page) or EINVAL (a sequence cut
            // short by the end): one byte that shows as the replacement character.
            if (out.size() - written < replacementCharacter.size()) {
                out.resize(out.size() * 2 + 16);
            }
            std::copy(replacementCharacter.begin(), replacementCharacter.end(),
                      out.begin() + static_cast<std::ptrdiff_t>(written));
            written += replacementCharacter.size();
            ++*input;
            --*inputLeft;
        }
    };
    convert(&in, &inLeft);
    convert(nullptr, nullptr); // ends a stateful encoding's shift sequence
    iconv_close(converter);
    out.resize(written);
    return out;
}

std::string normalizedCharsetName(const char* name) {
    std::string normalized;
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            normalized.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
        }
    }
    return normalized;
}

} // namespace

std::string eightBitCharset() {
    const char* codeset = nl_langinfo(CODESET);
    const std::string normalized = normalizedCharsetName(codeset);
    // A UTF-8 locale has no 8-bit code page, and the C locale's ASCII would turn every
    // Cyrillic name into replacement characters: the files come from a Russian tool.
    if (normalized.empty() || normalized == "UTF8" || normalized == "ASCII" ||
        normalized == "USASCII" || normalized == "ANSIX341968") {
        return fallbackCharset;
    }
    return codeset;
}

std::vector<std::string> decode8bitEach(std::span<const std::span<const std::uint8_t>> texts) {
    // All texts go through the converter at once, each followed by a zero byte that
    // marks its end; zero bytes inside a text have become spaces by then.
    std::vector<char> joined;
    std::size_t total = 0;
    for (const auto& text : texts) {
        total += text.size() + 1;
    }
    joined.reserve(total);
    for (const auto& text : texts) {
        for (std::uint8_t byte : text) {
            joined.push_back(byte == 0 ? ' ' : static_cast<char>(byte));
        }
        joined.push_back('\0');
    }
    const std::string decoded = toUtf8(joined);

    std::vector<std::string> result;
    result.reserve(texts.size());
    std::size_t start = 0;
    while (result.size() < texts.size()) {
        std::size_t end = decoded.find('\0', start);
        if (end == std::string::npos) {
            result.emplace_back(decoded.substr(std::min(start, decoded.size())));
            start = decoded.size();
        } else {
            result.emplace_back(decoded.substr(start, end - start));
            start = end + 1;
        }
    }
    return result;
}

std::string decode8bit(std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> one[] = {bytes};
    return std::move(decode8bitEach(one).front());
}

} // namespace trovela
