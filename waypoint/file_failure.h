#pragma once

// Why a file could not be opened, in the words a command line shows its user. The
// command-line tool and the editor's start-up say the same thing for the same fault.

#include "waypoint/result.h"

#include <filesystem>
#include <string>

namespace trovela {

/// "no such file", "permission denied", "is a folder, not a file", "is not a regular
/// file", "too many levels of symbolic links" or "cannot be opened"; empty for a code
/// that isOpenFailure does not count. file tells a folder from other kinds of file.
std::string openFailureText(const std::filesystem::path& file, ErrorCode code);

} // namespace trovela
