#pragma once

// trovela-cli info and check: what FILE holds, and what is wrong with it.

#include "cli/command_support.h"
#include "waypoint/checker.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace trovela::cli {

/// Size, counts, whether they match the size, and the number of points of each type.
int runInfo(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
/// The checker's findings, one a line (format "text") or as one JSON document (format
/// "json", see writeJsonReport); ExitRefused when any is an error.
int runCheck(const std::filesystem::path& file, const std::string& format, std::ostream& out,
             std::ostream& err);
/// {"errors":N,"warnings":N,"findings":[{"kind","level","point","link","message",
/// "arguments","fix"}, ...]}, one finding a line.
void writeJsonReport(std::ostream& out, const std::vector<Finding>& findings);

/// Defines the info and check subcommands on app; the one given is put into chosen.
void defineInfoAndCheck(CLI::App& app, Command& chosen);

} // namespace trovela::cli
