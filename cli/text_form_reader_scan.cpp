#include "cli/text_form_reader_scan.h"

#include "cli/text_form_reader_builder.h"
#include "cli/text_form_reader_numbers.h"

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trovela::cli {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* skipSpace(const char* p) {
    // Most often there is none.
    if (static_cast<unsigned char>(*p) > ' ') {
        return p;
    }
    while (isSpace(*p)) {
        ++p;
    }
    return p;
}

/// From just after a string's opening quote: its closing quote, or nullptr when the
/// string holds anything but printable ASCII other than a backslash. Reads up to 15
/// bytes past the closing quote or the NUL after the text: the text's padding.
const char* stringEnd(const char* p) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    for (;; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Below 0x20 as signed bytes: the control characters and every byte above 127.
        const int stops = _mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmplt_epi8(bytes, space)));
        if (stops != 0) {
            const char* const stop = p + __builtin_ctz(static_cast<unsigned>(stops));
            return *stop == '"' ? stop : nullptr;
        }
    }
#else
    for (;; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            return p;
        }
        if (c < 0x20 || c >= 0x80 || c == '\\') {
            return nullptr;
        }
    }
#endif
}

/// The run of digits at p, of which it takes 8 at most: how many, with their value
/// added to significand. Reads 8 bytes, which the text's padding allows.
unsigned addDigits(const char* p, std::uint64_t& significand) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // All 8 at once: the first character in the lowest byte.
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    // A digit's high half is 3, and stays 3 when 6 is added. (A carry out of a byte
    // only spoils the bytes after it, which come after a byte that is no digit.)
    constexpr std::uint64_t highHalves = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t threes = 0x3030303030303030;
    const std::uint64_t notDigit =
        ((bytes & highHalves) ^ threes) | (((bytes + 0x0606060606060606) & highHalves) ^ threes);
    const unsigned count = notDigit == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(notDigit)) / 8;
    if (count == 0) {
        return 0;
    }
    // The digits to the top, zeros below them as leading zeros, then pairs, fours and
    // eights of them joined.
    std::uint64_t value = (bytes - threes) << (8 * (8 - count));
    value = value * 10 + (value >> 8);
    value = ((value & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32)) +
             ((value >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32))) >>
            32;
    static constexpr std::array<std::uint64_t, 9> scale{1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};
    significand = significand * scale[count] + static_cast<std::uint32_t>(value);
    return count;
#else
    unsigned count = 0;
    for (; count < 8 && isDigit(p[count]); ++count) {
        significand = significand * 10 + static_cast<unsigned>(p[count] - '0');
    }
    return count;
#endif
}

/// From a number's first character: just past its end, with its value in number and
/// quick telling whether it has at most 19 digits; nullptr when it is no JSON number
/// or one left to the full reader. Short numbers with exponents of two digits at most
/// are all the full reader takes without a complaint of its own.
const char* readNumber(const char* p, DecimalNumber& number, bool& quick) {
    const char* const start = p;
    number.negative = *p == '-';
    p += number.negative ? 1 : 0;
    std::uint64_t significand = 0;
    unsigned digits = 0;
    if (*p == '0') {
        ++p;
    } else if (isDigit(*p)) {
        for (unsigned run = 8; run == 8; p += run) {
            run = addDigits(p, significand);
            digits += run;
        }
    } else {
        return nullptr;
    }
    int exponent = 0;
    number.whole = *p != '.' && *p != 'e' && *p != 'E';
    if (*p == '.') {
        ++p;
        if (!isDigit(*p)) {
            return nullptr;
        }
        for (unsigned run = 8; run == 8; p += run) {
            run = addDigits(p, significand);
            digits += run;
            exponent -= static_cast<int>(run);
        }
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool down = *p == '-';
        p += (*p == '+' || *p == '-') ? 1 : 0;
        if (!isDigit(*p)) {
            return nullptr;
        }
        int given = *p++ - '0';
        if (isDigit(*p)) {
            given = given * 10 + (*p++ - '0');
        }
        if (isDigit(*p)) {
            return nullptr;
        }
        exponent += down ? -given : given;
    }
    number.significand = significand;
    number.exponent = exponent;
    // Past 19 digits the significand has wrapped: the text is converted instead.
    quick = digits <= 19;
    return p - start > 100 ? nullptr : p;
}

} // namespace

bool scanPlainDocument(std::string_view text, TextFormBuilder& builder) {
    // Which kind each open object or array is: true for an object. The document goes
    // five deep; anything deeper is refused by the builder long before this fills.
    std::array<bool, 16> objects{};
    std::size_t depth = 0;
    const char* p = skipSpace(text.data());
    if (*p != '{') {
        return false;
    }
    // A member's name and its colon, up to the value's first character.
    const auto member = [&] {
        if (*p != '"') {
            return false;
        }
        const char* const end = stringEnd(p + 1);
        if (end == nullptr || !builder.key(std::string_view(p + 1, end))) {
            return false;
        }
        p = skipSpace(end + 1);
        if (*p != ':') {
            return false;
        }
        p = skipSpace(p + 1);
        return true;
    };
    // At a value's first character.
    bool atValue = true;
    while (true) {
        if (atValue) {
            const char c = *p;
            if (c == '{' || c == '[') {
                if (depth == objects.size()) {
                    return false;
                }
                const bool object = c == '{';
                objects[depth++] = object;
                if (!(object ? builder.startObject() : builder.startArray())) {
                    return false;
                }
                p = skipSpace(p + 1);
                if (*p == (object ? '}' : ']')) {
                    --depth;
                    if (!(object ? builder.endObject() : builder.endArray())) {
                        return false;
                    }
                    ++p;
                    atValue = false;
                    continue;
                }
                if (object && !member()) {
                    return false;
                }
                continue;
            }
            if (c == '"') {
                const char* const end = stringEnd(p + 1);
                if (end == nullptr || !builder.string(std::string_view(p + 1, end))) {
                    return false;
                }
                p = end + 1;
            } else {
                DecimalNumber decimal;
                bool quick = false;
                const char* const end = readNumber(p, decimal, quick);
                if (end == nullptr ||
                    !builder.number(std::string_view(p, end), quick ? &decimal : nullptr)) {
                    return false;
                }
                p = end;
            }
            atValue = false;
            continue;
        }
        // After a value: a comma and the next, or the end of what holds it.
        p = skipSpace(p);
        if (depth == 0) {
            return *p == '\0' && p == text.data() + text.size();
        }
        const bool object = objects[depth - 1];
        if (*p == (object ? '}' : ']')) {
            --depth;
            if (!(object ? builder.endObject() : builder.endArray())) {
                return false;
            }
            ++p;
            continue;
        }
        if (*p != ',') {
            return false;
        }
        p = skipSpace(p + 1);
        if (object && !member()) {
            return false;
        }
        atValue = true;
    }
}

} // namespace trovela::cli
