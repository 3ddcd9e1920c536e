#include "cli/text_form_reader_numbers.h"

#include <array>
#include <bit>
#include <cmath>

namespace trovela::cli {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> exactPowers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

std::optional<float> quickFloat(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t significand = 0;
    int digits = 0; // significant ones, from the first that is not 0
    int exponent = 0;
    const char* const wholeStart = p;
    for (; p != end && isDigit(*p); ++p) {
        if (digits > 0 || *p != '0') {
            significand = significand * 10 + static_cast<unsigned>(*p - '0');
            ++digits;
        }
    }
    if (p == wholeStart) {
        return std::nullopt;
    }
    if (p != end && *p == '.') {
        const char* const fractionStart = ++p;
        for (; p != end && isDigit(*p); ++p) {
            if (digits > 0 || *p != '0') {
                significand = significand * 10 + static_cast<unsigned>(*p - '0');
                ++digits;
            }
            --exponent;
        }
        if (p == fractionStart) {
            return std::nullopt;
        }
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p != end && *p == '-';
        p += (p != end && (*p == '-' || *p == '+')) ? 1 : 0;
        // Two digits at most: a longer exponent is left to the full conversion.
        int given = 0;
        const char* const exponentStart = p;
        for (; p != end && isDigit(*p) && p - exponentStart < 3; ++p) {
            given = given * 10 + (*p - '0');
        }
        if (p == exponentStart || p - exponentStart > 2) {
            return std::nullopt;
        }
        exponent += down ? -given : given;
    }
    if (p != end || digits > 19) {
        return std::nullopt;
    }
    return quickFloat(DecimalNumber{significand, exponent, negative, false});
}

std::optional<float> quickFloat(const DecimalNumber& number) {
    const std::uint64_t significand = number.significand;
    const int exponent = number.exponent;
    const bool negative = number.negative;
    if (significand == 0) {
        return negative ? -0.0f : 0.0f;
    }
    // The significand and the power of ten are exact doubles, so one multiplication or
    // division rounds the decimal value once, to the nearest double.
    if (significand > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) {
        return std::nullopt;
    }
    double value = static_cast<double>(significand);
    value = exponent >= 0 ? value * exactPowers[static_cast<std::size_t>(exponent)]
                          : value / exactPowers[static_cast<std::size_t>(-exponent)];
    // Well inside the normal floats, so that the float keeps 24 bits of it and neither
    // overflows nor underflows.
    if (!(value > 1e-37 && value < 1e38)) {
        return std::nullopt;
    }
    // Every point halfway between two such floats is a double. Unless the double is one,
    // the decimal value lies on the same side of every halfway point as the double, and
    // both round to the same float; on one, the decimal could lie off it, either side.
    constexpr std::uint64_t belowFloat = (std::uint64_t{1} << 29) - 1;
    if ((std::bit_cast<std::uint64_t>(value) & belowFloat) == (std::uint64_t{1} << 28)) {
        return std::nullopt;
    }
    const float rounded = static_cast<float>(value);
    return negative ? -rounded : rounded;
}

} // namespace trovela::cli
