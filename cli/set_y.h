#pragma once

// trovela-cli set-y: sets the Y of points of FILE to one value, or shifts it by one, as
// the editor's Y save writes Y; link distances stay as stored.

#include "cli/command_support.h"
#include "waypoint/selection_edits.h"

#include <vector>

namespace CLI {
class App;
}

namespace trovela::cli {

/// Writes the new Y of the points, read once and written in one step, or not at all: not
/// when a new Y is no float32 (exit 1) nor when another program changed the file in
/// between (exit 2). With backup, the file as it was is copied to FILE.trovela-backup
/// beside it first.
int runSetY(const std::filesystem::path& file, const std::vector<std::int32_t>& points,
            YChange change, bool backup, std::ostream& out, std::ostream& err);

/// Defines the set-y subcommand on app; when it is given, it is put into chosen.
void defineSetY(CLI::App& app, Command& chosen);

} // namespace trovela::cli
