#pragma once

// trovela-cli info and check: what FILE holds, and what is wrong with it.

#include "cli/command_support.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// Size, counts, whether they match the size, and the number of points of each type.
int runInfo(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
/// The checker's findings, one a line; ExitRefused when any is an error.
int runCheck(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

/// Defines the info and check subcommands on app; the one given is put into chosen.
void defineInfoAndCheck(CLI::App& app, Command& chosen);

} // namespace trovela::cli
