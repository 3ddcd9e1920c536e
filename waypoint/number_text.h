#pragma once

// Numbers as text for files, reports and the command line: always "." as decimal
// separator, whatever the process locale.

#include <optional>
#include <string>
#include <string_view>

namespace trovela {

/// The shortest text that reads back to the same float32; "NaN", "Infinity" and
/// "-Infinity" for the values that are not finite.
std::string floatText(float value);

/// A whole text as a double ("." as separator, a leading minus allowed); nothing
/// when any character is left over or the text is empty.
std::optional<double> parseDouble(std::string_view text);

} // namespace trovela
