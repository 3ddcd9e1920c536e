#pragma once

// What the commands of trovela-cli share: their exit statuses, the file named on the
// command line, and how they read it and complain about it. Each command writes its
// result to out and its complaints to err, and returns the process exit status.

#include "waypoint/file_access.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace trovela::cli {

/// Exit statuses shared by the commands.
enum Exit : int {
    ExitOk = 0,
    ExitRefused = 1,    ///< check: errors found; add: refused; dump: records missing
    ExitUnreadable = 2, ///< the file cannot be read or written, or a bad command line
    ExitReportLost = 3, ///< the file was changed, but the report of it could not be written
};

/// The subcommand given on the command line, bound to its parsed arguments.
using Command = std::function<int(std::ostream& out, std::ostream& err)>;

/// FILE as typed; the command line is UTF-8 on every system.
std::filesystem::path pathArgument(const std::string& text);

/// Writes "trovela-cli: FILE: reason" as one line on err.
void complain(std::ostream& err, const std::filesystem::path& file, const std::string& reason);

/// Why FILE could not be opened or read, for the user: "no such file", "is not a
/// regular file", "too many levels of symbolic links", ...
std::string readFailure(const std::filesystem::path& file, const Error& error);

/// Opens FILE for reading; on failure says why on err.
std::optional<FileHandle> openFile(const std::filesystem::path& file, std::ostream& err);

/// Reads FILE whole; on failure says why on err.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file,
                                                  std::ostream& err);

} // namespace trovela::cli
