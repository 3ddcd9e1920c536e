#pragma once

// Conversions of typed numbers into record fields. The window reads the text by the
// user's locale; from the number on, the rules are here: a real becomes the nearest
// float32, an integer is rounded half to even and must fit its field.

#include "waypoint/result.h"

#include <cstdint>
#include <optional>

namespace trovela {

/// Rounds to the nearest integer, a half going to the even neighbour (2.5 -> 2, -2.5 -> -2).
double roundHalfEven(double value);

/// The nearest float32, or nothing when the value is not finite or lies beyond float32's range.
std::optional<float> toFloat32(double value);
/// Rounded half to even; nothing unless it fits -32768..32767.
std::optional<std::int16_t> toInt16(double value);
/// Rounded half to even; nothing unless it fits 0..255.
std::optional<std::uint8_t> toByte(double value);
/// Rounded half to even; nothing unless it fits int32.
std::optional<std::int32_t> toInt32(double value);

/// A real typed for a float32 field, where nothing means the box was not edited and
/// the stored value stays: nothing stays nothing, a number becomes the nearest float32,
/// and a number beyond float32 is an error.
Result<std::optional<float>> editedFloat32(std::optional<double> value);

} // namespace trovela
