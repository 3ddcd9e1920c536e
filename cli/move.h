#pragma once

// trovela-cli move: gives a point of FILE new coordinates, and with them its place in
// X order, its links going with it, and prints the point's new index.

#include "cli/command_support.h"
#include "waypoint/move_point.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// Moves a point as request says, read once and written in one step, or not at all:
/// not when the file refuses it (exit 1) nor when another program changed it in
/// between (exit 2). With backup, the file as it was is copied to FILE.trovela-backup
/// beside it first.
int runMove(const std::filesystem::path& file, const MoveRequest& request, bool backup,
            std::ostream& out, std::ostream& err);

/// Defines the move subcommand on app; when it is given, it is put into chosen.
void defineMove(CLI::App& app, Command& chosen);

} // namespace trovela::cli
