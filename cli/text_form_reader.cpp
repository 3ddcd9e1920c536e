#include "cli/text_form_reader.h"

#include "cli/text_form_reader_builder.h"
#include "cli/text_form_reader_scan.h"

// The reader's SIMD scans of white space and strings: SSE2 is in every x86-64.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace trovela::cli {

namespace {

/// RapidJSON's SAX handler: each piece to the builder.
struct FullReaderPieces {
    TextFormBuilder& builder;

    bool Null() { return builder.null(); }
    bool Bool(bool) { return builder.boolean(); }
    // With numbers as text, none of these is called.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return builder.number(std::string_view(text, length));
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return builder.string(std::string_view(text, length));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        return builder.key(std::string_view(text, length));
    }
    bool StartObject() { return builder.startObject(); }
    bool EndObject(rapidjson::SizeType) { return builder.endObject(); }
    bool StartArray() { return builder.startArray(); }
    bool EndArray(rapidjson::SizeType) { return builder.endArray(); }
};

/// "line L, column C" of the byte at offset, columns counted in characters.
std::string position(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < offset; ++i) {
        // UTF-8 continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

/// The document read by RapidJSON, which knows every kind of JSON and says where and
/// why text is none. The size bytes at text are followed by textPadding NULs.
Result<std::vector<std::uint8_t>, TextFormError> readFully(char* text, std::size_t size) {
    // Read in place: strings are unescaped where they stand, and each gets a NUL after
    // it. Only an escape changes what the lines and columns of an error count, so
    // a text with one is kept as it was for them.
    const std::string_view inPlace(text, size);
    const std::string asGiven =
        inPlace.find('\\') == std::string_view::npos ? std::string() : std::string(inPlace);
    const std::string_view original = asGiven.empty() ? inPlace : std::string_view(asGiven);
    TextFormBuilder builder(size);
    FullReaderPieces pieces{builder};
    rapidjson::InsituStringStream stream(text);
    rapidjson::Reader reader;
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag |
                               rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseInsituFlag;
    const rapidjson::ParseResult parsed = reader.Parse<flags>(stream, pieces);
    if (parsed.IsError()) {
        const std::string at = position(original, parsed.Offset()) + ": ";
        if (const auto& error = builder.error()) {
            return TextFormError{error->exit, at + error->reason};
        }
        return TextFormError{ExitUnreadable,
                             at + "not JSON: " + rapidjson::GetParseError_En(parsed.Code())};
    }
    // Stopped after the document's object: only white space may follow it.
    for (std::size_t at = stream.Tell(); at < original.size(); ++at) {
        const char c = original[at];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            return TextFormError{ExitUnreadable, position(original, at) +
                                                     ": not JSON: more text after the document"};
        }
    }
    return builder.image();
}

/// A NUL inside text, which the readers would take for its end.
std::optional<TextFormError> nulInside(std::string_view text) {
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        return TextFormError{ExitUnreadable,
                             position(text, nul) + ": not JSON: a NUL byte, which no JSON holds"};
    }
    return std::nullopt;
}

/// The document at text, of size bytes and textPadding NULs after them.
Result<std::vector<std::uint8_t>, TextFormError> readPadded(char* text, std::size_t size) {
    // Most documents are plain JSON, which the quick scanner reads whole (it takes no
    // NUL). Any other, and any that makes no check.bin, is read again by the full
    // reader, which alone says what is wrong and where.
    {
        TextFormBuilder builder(size);
        if (scanPlainDocument(std::string_view(text, size), builder)) {
            return builder.image();
        }
    }
    if (auto nul = nulInside(std::string_view(text, size))) {
        return std::move(*nul);
    }
    return readFully(text, size);
}

} // namespace

Result<std::vector<std::uint8_t>, TextFormError> readTextForm(std::string text) {
    const std::size_t size = text.size();
    text.append(textPadding, '\0');
    return readPadded(text.data(), size);
}

Result<std::vector<std::uint8_t>, TextFormError> readTextForm(TextFormInput text) {
    return readPadded(text.data(), text.size());
}

Result<std::vector<std::uint8_t>, TextFormError> readTextFormFully(std::string text) {
    if (auto nul = nulInside(text)) {
        return std::move(*nul);
    }
    const std::size_t size = text.size();
    text.append(textPadding, '\0');
    return readFully(text.data(), size);
}

} // namespace trovela::cli
