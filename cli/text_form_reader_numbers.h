#pragma once

// Quick conversions of the number texts of the JSON form, for the forms a dump writes:
// each gives the value that std::from_chars gives, or nothing where it cannot be sure
// of that, and the caller then asks std::from_chars.

#include <cstdint>
#include <optional>
#include <string_view>

namespace trovela::cli {

/// A JSON number as its reader found it: the value is significand * 10^exponent, and
/// negative when it began with a minus (-0 too).
struct DecimalNumber {
    std::uint64_t significand = 0; ///< its digits from the first that is not 0, at most 19
    int exponent = 0;
    bool negative = false;
    bool whole = false; ///< no fraction and no exponent: exponent is 0
};

/// An optional minus and 1 to 18 digits, as an integer; nothing for any other text.
/// (Here, to be inlined where the builder reads each of the many whole numbers.)
inline std::optional<std::int64_t> quickInteger(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (text.size() == first || text.size() - first > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (std::size_t at = first; at < text.size(); ++at) {
        const auto digit = static_cast<unsigned char>(text[at] - '0');
        if (digit > 9) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

/// A JSON number of at most 19 significant digits whose value lies well inside the
/// normal floats, as the nearest float32; nothing for any other text, and for the rare
/// number whose rounding through double could differ from the direct one.
std::optional<float> quickFloat(std::string_view text);

/// The nearest float32 to number, under the same conditions as quickFloat.
std::optional<float> quickFloat(const DecimalNumber& number);

} // namespace trovela::cli
