#pragma once

// trovela-cli dump: every point of FILE with its fields and links, as JSON or CSV.

#include "cli/command_support.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// format: json (one point a line) or csv (one link a row). ExitRefused when the
/// counts run past the end of the file; the records inside it are dumped all the same.
int runDump(const std::filesystem::path& file, const std::string& format, std::ostream& out,
            std::ostream& err);

/// Defines the dump subcommand on app; when it is given, it is put into chosen.
void defineDump(CLI::App& app, Command& chosen);

} // namespace trovela::cli
