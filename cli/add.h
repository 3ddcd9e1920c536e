#pragma once

// trovela-cli add: inserts points into FILE the way the editor's Add does, and prints
// their final indexes.

#include "cli/command_support.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// type: bars, pedestrian, techno or np; points: "X,Y,Z" each. The file is read once
/// and changes in one step once every point is in, or not at all: not when another
/// program changed it in between (exit 2). With backup, the file as it was is copied
/// to FILE.trovela-backup beside it first.
int runAdd(const std::filesystem::path& file, const std::string& type,
           const std::vector<std::string>& points, bool backup, std::ostream& out,
           std::ostream& err);

/// Defines the add subcommand on app; when it is given, it is put into chosen.
void defineAdd(CLI::App& app, Command& chosen);

} // namespace trovela::cli
