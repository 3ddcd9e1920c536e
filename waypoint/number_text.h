#pragma once

// Numbers as text for files, reports and the command line: always "." as decimal
// separator, whatever the process locale.

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trovela {

/// Room that putFloatText needs: "-1.17549435e-38" and the words for values that are not
/// finite fit in it.
inline constexpr std::size_t maxFloatTextSize = 16;

/// Writes floatText(value) at out, which has room for maxFloatTextSize characters, and
/// returns the end of what it wrote. For writers that must not allocate per number.
char* putFloatText(char* out, float value);

/// The shortest text that reads back to the same float32; "NaN", "Infinity" and
/// "-Infinity" for the values that are not finite.
std::string floatText(float value);

/// The shortest text that reads back to the same double, with the same words as
/// floatText for the values that are not finite. For results computed in double that
/// may lie beyond float32's range.
std::string doubleText(double value);

/// A whole text as a number of type T ("." as separator, a leading minus allowed);
/// nothing when any character is left over or the text is empty.
template <typename T> std::optional<T> parseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

/// The same into value, which is left alone when the text is no number.
template <typename T> bool parseNumber(std::string_view text, T& value) {
    const auto parsed = parseNumber<T>(text);
    if (parsed) {
        value = *parsed;
    }
    return parsed.has_value();
}

inline std::optional<double> parseDouble(std::string_view text) {
    return parseNumber<double>(text);
}

} // namespace trovela
