#pragma once

// trovela-cli unlink: deletes the links between two points of FILE and prints how many
// went.

#include "cli/command_support.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// Deletes every link from point from to point to, and with bothWays every one back,
/// read once and written in one step, or not at all: not when there is none (exit 1)
/// nor when another program changed the file in between (exit 2). With backup, the
/// file as it was is copied to FILE.trovela-backup beside it first.
int runUnlink(const std::filesystem::path& file, std::int32_t from, std::int32_t to, bool bothWays,
              bool backup, std::ostream& out, std::ostream& err);

/// Defines the unlink subcommand on app; when it is given, it is put into chosen.
void defineUnlink(CLI::App& app, Command& chosen);

} // namespace trovela::cli
