#pragma once

// trovela-cli link: adds a link between two points of FILE, as the editor's Add link
// does, and prints the row each new link took among its point's links.

#include "cli/command_support.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// Adds a link from point from to point to, and with bothWays one back, read once and
/// written in one step, or not at all: not when the file refuses either link (exit 1)
/// nor when another program changed it in between (exit 2). With backup, the file as
/// it was is copied to FILE.trovela-backup beside it first.
int runLink(const std::filesystem::path& file, std::int32_t from, std::int32_t to, bool bothWays,
            bool backup, std::ostream& out, std::ostream& err);

/// Defines the link subcommand on app; when it is given, it is put into chosen.
void defineLink(CLI::App& app, Command& chosen);

} // namespace trovela::cli
