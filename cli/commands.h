#pragma once

// The commands of trovela-cli. Each writes its result to out and its complaints to
// err, and returns the process exit status.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace trovela::cli {

/// Exit statuses shared by the commands.
enum Exit : int {
    ExitOk = 0,
    ExitRefused = 1,    ///< check: errors found; add: refused; dump: records missing
    ExitUnreadable = 2, ///< the file cannot be read or written, or a bad command line
};

int runInfo(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
int runCheck(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
int runDump(const std::filesystem::path& file, const std::string& format, std::ostream& out,
            std::ostream& err);
/// type: bars, pedestrian, techno or np; points: "X,Y,Z" each.
int runAdd(const std::filesystem::path& file, const std::string& type,
           const std::vector<std::string>& points, std::ostream& out, std::ostream& err);

} // namespace trovela::cli
