#pragma once

// Quick conversions of the number texts of the JSON form, for the forms a dump writes:
// each gives the value that std::from_chars gives, or nothing where it cannot be sure
// of that, and the caller then asks std::from_chars.

#include <cstdint>
#include <optional>
#include <string_view>

namespace trovela::cli {

/// An optional minus and 1 to 18 digits, as an integer; nothing for any other text.
std::optional<std::int64_t> quickInteger(std::string_view text);

/// A JSON number of at most 19 significant digits whose value lies well inside the
/// normal floats, as the nearest float32; nothing for any other text, and for the rare
/// number whose rounding through double could differ from the direct one.
std::optional<float> quickFloat(std::string_view text);

} // namespace trovela::cli
