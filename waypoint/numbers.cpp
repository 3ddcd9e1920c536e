/*
 * Narrows doubles to float32 or integers, giving nothing where the value is not finite or does not
 * fit. Integers are rounded first and range-checked afterwards; float32 is range-checked first and
 * rounded by the cast.
 */
#include "waypoint/numbers.h"

#include <cmath>
#include <limits>

namespace trovela {

double roundHalfEven(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    double floor = std::floor(value);
    double fraction = value - floor;
    if (fraction < 0.5) {
        return floor;
    }
    if (fraction > 0.5) {
        return floor + 1;
    }
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, with floor -3, gives
    // -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::optional<float> toFloat32(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // Values that round to the largest float32 are fine; beyond it lies infinity.
    constexpr double limit = 3.4028235677973366e38; // max float32 plus half an ulp
    // The limit itself is refused because a tie there rounds to infinity.
    if (std::fabs(value) >= limit) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

namespace {
template <typename T> std::optional<T> toInteger(double value, double low, double high) {
    double rounded = roundHalfEven(value);
    // For a byte, 255.5 has become 256 and is refused, while -0.5 has become 0 and passes.
    if (!std::isfinite(rounded) || rounded < low || rounded > high) {
        return std::nullopt;
    }
    return static_cast<T>(rounded);
}
} // namespace

std::optional<std::int16_t> toInt16(double value) {
    return toInteger<std::int16_t>(value, -32768, 32767);
}

std::optional<std::uint8_t> toByte(double value) { return toInteger<std::uint8_t>(value, 0, 255); }

std::optional<std::int32_t> toInt32(double value) {
    return toInteger<std::int32_t>(value, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
}

// An absent value succeeds as an empty optional; only a present one that toFloat32 rejects is an
// error.
Result<std::optional<float>> editedFloat32(std::optional<double> value) {
    if (!value) {
        return std::optional<float>{};
    }
    auto converted = toFloat32(*value);
    if (!converted) {
        return Error{ErrorCode::InvalidInput};
    }
    return std::optional<float>{*converted};
}

} // namespace trovela
