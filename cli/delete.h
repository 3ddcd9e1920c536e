#pragma once

// trovela-cli delete: deletes points of FILE, each with every link into it, as the
// editor's Delete point does, and prints how many links of other points went with them.

#include "cli/command_support.h"

#include <vector>

namespace CLI {
class App;
}

namespace trovela::cli {

/// Deletes the points, read once and written in one step, or not at all: not when the
/// file refuses it (exit 1) nor when another program changed it in between (exit 2).
/// With backup, the file as it was is copied to FILE.trovela-backup beside it first.
int runDelete(const std::filesystem::path& file, const std::vector<std::int32_t>& points,
              bool backup, std::ostream& out, std::ostream& err);

/// Defines the delete subcommand on app; when it is given, it is put into chosen.
void defineDelete(CLI::App& app, Command& chosen);

} // namespace trovela::cli
