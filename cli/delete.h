#pragma once

// trovela-cli delete: deletes a point of FILE, with every link into it, as the editor's
// Delete point does, and prints how many links of other points went with it.

#include "cli/command_support.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// Deletes point, read once and written in one step, or not at all: not when the file
/// refuses it (exit 1) nor when another program changed it in between (exit 2). With
/// backup, the file as it was is copied to FILE.trovela-backup beside it first.
int runDelete(const std::filesystem::path& file, std::int32_t point, bool backup, std::ostream& out,
              std::ostream& err);

/// Defines the delete subcommand on app; when it is given, it is put into chosen.
void defineDelete(CLI::App& app, Command& chosen);

} // namespace trovela::cli
