#pragma once

// What dump writes and build reads of the JSON form of a check.bin: its version, the
// words for floats that JSON has no number for, and bytes as hex text.
//
// A float is a JSON number, except NaN and the infinities: "Infinity", "-Infinity",
// "NaN" for the NaN with bits 7FC00000 (the one that arithmetic makes), and "NaN:"
// with the eight hex digits of its bits for any other, so that none of them loses its
// bits on the way back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace trovela::cli {

/// The "format" of the JSON that dump writes. A document without one is read as
/// version 1 (the dump before the field existed had the same points and links).
inline constexpr int textFormVersion = 1;

inline constexpr std::uint32_t canonicalNanBits = 0x7FC00000;
/// "NaN:" and eight hex digits.
inline constexpr std::size_t nanTextSize = 12;

/// Writes "NaN:XXXXXXXX" (upper-case hex) at out, which has room for nanTextSize.
void writeNanText(char* out, std::uint32_t bits);

/// Writes two upper-case hex digits per byte at out, which has room for them all.
void writeHex(char* out, std::span<const std::uint8_t> bytes);

/// The bytes that hex text stands for (either case), appended to out; false when the
/// text holds anything but pairs of hex digits.
bool readHex(std::string_view text, std::vector<std::uint8_t>& out);

/// The float a JSON string stands for: the words above; nothing for any other text.
/// "NaN:" with bits that are no NaN is refused too.
std::optional<float> floatWord(std::string_view text);

} // namespace trovela::cli
