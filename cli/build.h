#pragma once

// trovela-cli build: makes the check.bin that a JSON document describes, most often
// a dump edited by a script, byte for byte.

#include "cli/command_support.h"

namespace CLI {
class App;
}

namespace trovela::cli {

/// json: the document's path, or "-" for standard input (in). Writes the file to
/// output through the commit path: in place of a file that is there (copied first to
/// OUTPUT.trovela-backup with backup), or as a new one. Nothing is written when the
/// document makes no check.bin: ExitRefused for values no check.bin holds,
/// ExitUnreadable for input that is no such document or an output that cannot be written.
int runBuild(const std::string& json, const std::filesystem::path& output, bool backup,
             std::istream& in, std::ostream& err);

/// Defines the build subcommand on app; when it is given, it is put into chosen.
void defineBuild(CLI::App& app, Command& chosen);

} // namespace trovela::cli
