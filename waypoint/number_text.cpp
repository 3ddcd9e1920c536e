/*
 * Formats floats and doubles through one shared template that writes into a caller's buffer and
 * returns the end of the text. The string versions give it a stack buffer and copy out what lies
 * before that end.
 */
#include "waypoint/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace trovela {

namespace {

/// The word for a value that is not finite, or nothing for a number.
template <typename T> std::string_view notFiniteWord(T value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return {};
}

/// Room for the longest shortest double, "-2.2250738585072014e-308".
constexpr std::size_t maxDoubleTextSize = 32;

template <typename T> char* putNumberText(char* out, std::size_t room, T value) {
    // Words are copied without consulting room, so a buffer needs at least the nine characters of
    // "-Infinity".
    if (const std::string_view word = notFiniteWord(value); !word.empty()) {
        return std::copy(word.begin(), word.end(), out);
    }
    const auto [end, ec] = std::to_chars(out, out + room, value);
    // After a failed to_chars the buffer's content is unspecified; returning out makes the text
    // empty.
    return ec == std::errc() ? end : out;
}

} // namespace

char* putFloatText(char* out, float value) {
    return putNumberText(out, maxFloatTextSize, value);
}

std::string floatText(float value) {
    std::array<char, maxFloatTextSize> buffer{};
    return std::string(buffer.data(), putFloatText(buffer.data(), value));
}

std::string doubleText(double value) {
    std::array<char, maxDoubleTextSize> buffer{};
    return std::string(buffer.data(), putNumberText(buffer.data(), buffer.size(), value));
}

} // namespace trovela
