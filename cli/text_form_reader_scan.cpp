#include "cli/text_form_reader_scan.h"

#include "cli/text_form_reader_builder.h"

#include <array>

namespace trovela::cli {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* skipSpace(const char* p) {
    while (isSpace(*p)) {
        ++p;
    }
    return p;
}

/// From just after a string's opening quote: its closing quote, or nullptr when the
/// string holds anything but printable ASCII other than a backslash.
const char* stringEnd(const char* p) {
    for (;; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            return p;
        }
        if (c < 0x20 || c >= 0x80 || c == '\\') {
            return nullptr;
        }
    }
}

/// From a number's first character: just past its end, or nullptr when it is no JSON
/// number or one left to the full reader. Short numbers with exponents of two digits
/// at most are all the full reader takes without a complaint of its own.
const char* numberEnd(const char* p) {
    const char* const start = p;
    p += *p == '-' ? 1 : 0;
    if (*p == '0') {
        ++p;
    } else if (isDigit(*p)) {
        while (isDigit(*p)) {
            ++p;
        }
    } else {
        return nullptr;
    }
    if (*p == '.') {
        ++p;
        if (!isDigit(*p)) {
            return nullptr;
        }
        while (isDigit(*p)) {
            ++p;
        }
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        p += (*p == '+' || *p == '-') ? 1 : 0;
        const char* const digits = p;
        while (isDigit(*p)) {
            ++p;
        }
        if (p == digits || p - digits > 2) {
            return nullptr;
        }
    }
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
                const char* const end = numberEnd(p);
                if (end == nullptr || !builder.number(std::string_view(p, end))) {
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
