#pragma once

// The command-line options that name a point by its index (--point N, --from A, --to B):
// one reading for all of them, decimal only, so that "010" is point 10 and never the
// octal 8, and "0x10", "1.5" or "1e3" are a wrong command line rather than some point.

#include "waypoint/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace trovela::cli {

/// The index that text names: an optional '-' and decimal digits, leading zeros read as
/// decimal; nothing else (no '+', no space, no prefix, no fraction, no exponent). Else
/// why it names none, to follow the option's name in the complaint.
Result<std::int32_t, std::string> parsePointIndex(std::string_view text);

/// Adds the option name to command, read into index with parsePointIndex; a text it
/// refuses stops the command line with the option's name and the reason (exit status 2).
CLI::Option* addPointIndexOption(CLI::App& command, const std::string& name, std::int32_t& index,
                                 const std::string& help);

/// addPointIndexOption for an option given once or more (--point 3 --point 7): each
/// index is appended to indexes in the order given.
CLI::Option* addPointIndexesOption(CLI::App& command, const std::string& name,
                                   std::vector<std::int32_t>& indexes, const std::string& help);

} // namespace trovela::cli
