#pragma once

// Whole programs run as the benchmarks run them: started with posix_spawn, standard
// output read from a pipe to its end, waited for, and timed from the start to the end.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trovela::bench {

using Arguments = std::vector<std::string>;

/// The arguments as one line, for messages.
std::string shown(const Arguments& arguments);

struct Finished {
    int exitStatus = -1;         ///< the exit code, or -1 when a signal ended it
    std::size_t outputBytes = 0; ///< written to standard output
    double seconds = 0;          ///< from the start to the end of the process
    std::string output;          ///< kept only when asked for
};

/// Starts the program, reads its standard output from a pipe to the end and waits for
/// it. Standard input is empty; standard error goes to errors (or is dropped).
Finished runProcess(const Arguments& arguments, bool keepOutput = false,
                    const std::filesystem::path& errors = "/dev/null");

/// A process of a floor made of several, with the exit status it ends with.
struct Step {
    Arguments arguments;
    int exitStatus = 0;
};

/// Registers name: runs repetitions of the processes one after another, each
/// repetition's time the sum of theirs; before runs untimed ahead of each.
void addProcessesBenchmark(const std::string& name, std::vector<Step> sequence, int runs,
                           std::function<void()> before = {});

/// One process a repetition, its own time taken; before runs untimed ahead of it.
void addProcessBenchmark(const std::string& name, Arguments arguments, int runs,
                         std::function<void()> before = {});

} // namespace trovela::bench
