#pragma once

// trovela-cli fix: mends what the checker finds in FILE, in one rewrite.

#include "cli/command_support.h"
#include "waypoint/checker.h"

#include <vector>

namespace CLI {
class App;
}

namespace trovela::cli {

struct FixRequest {
    /// Only these kinds; every kind with a fix, except those that must be named, when empty.
    std::vector<FindingKind> kinds;
    bool dryRun = false;
    bool backup = true;
};

/// Prints one line per change; with dryRun writes nothing. ExitOk when done, ExitRefused
/// when findings of a kind named remain (or the file cannot be taken as a check.bin),
/// ExitUnreadable as the other writing commands.
int runFix(const std::filesystem::path& file, const FixRequest& request, std::ostream& out,
           std::ostream& err);

void defineFix(CLI::App& app, Command& chosen);

} // namespace trovela::cli
