#pragma once

// trovela-cli add: inserts points into FILE the way the editor's Add does, and prints
// their final indexes.

#include "cli/command_support.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// type: bars, pedestrian, techno or np; points: "X,Y,Z" each. The file changes in
/// one step once every point is in, or not at all.
int runAdd(const std::filesystem::path& file, const std::string& type,
           const std::vector<std::string>& points, std::ostream& out, std::ostream& err);

/// Defines the add subcommand on app; when it is given, it is put into chosen.
void defineAdd(CLI::App& app, Command& chosen);

} // namespace trovela::cli
