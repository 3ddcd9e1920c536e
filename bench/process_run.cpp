// Whole programs started, read from and timed for the benchmarks of processes.

#include "bench/process_run.h"

#include "bench/bench_support.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts child programs with the benchmark's own environment, drains their standard output through
// a pipe and measures wall time around each. The registering functions build on that: a benchmark
// iteration runs its steps in order, checks each exit status and reports the summed process times
// as manual time. Registration only stores the work, which runs once the benchmark library is told
// to run.
extern char** environ;

namespace trovela::bench {

std::string shown(const Arguments& arguments) {
    std::string text;
    for (const auto& a : arguments) {
        text += (text.empty() ? "" : " ") + a;
    }
    return text;
}

Finished runProcess(const Arguments& arguments, bool keepOutput,
                    const std::filesystem::path& errors) {
    int pipeEnds[2];
    // Close-on-exec keeps both original ends out of the child; the copy that dup2 makes on
    // standard output lacks the flag and survives.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        fail("no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : arguments) {
        // The pointers borrow the strings of arguments, which outlive the spawn call.
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    // Static, so its 1 MiB is allocated once and before the clock starts; all calls share it, so
    // they must not overlap.
    static std::vector<char> buffer(std::size_t{1} << 20);
    Finished finished;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::close(pipeEnds[1]);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        fail("cannot start " + arguments.front());
    }
    // Drained before waiting, since a child facing a full pipe would block and never exit. End of
    // file comes only because the parent's write end is already closed.
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        finished.outputBytes += static_cast<std::size_t>(n);
        if (keepOutput) {
            finished.output.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    finished.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(pipeEnds[0]);
    finished.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

void addProcessesBenchmark(const std::string& name, std::vector<Step> sequence, int runs,
                           std::function<void()> before) {
    // The lambda holds copies of sequence and before, as it runs after this function has returned.
    benchmark::RegisterBenchmark(name.c_str(),
                                 [sequence, before](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (before) {
                                             before();
                                         }
                                         double seconds = 0;
                                         for (const Step& step : sequence) {
                                             const Finished run = runProcess(step.arguments);
                                             if (run.exitStatus != step.exitStatus) {
                                                 state.SkipWithError(
                                                     (shown(step.arguments) + " failed").c_str());
                                                 return;
                                             }
                                             seconds += run.seconds;
                                         }
                                         // Steps of 0.002 s and 0.003 s report 0.005 s, shown as
                                         // 5000 microseconds; time spent in before or between
                                         // processes is left out.
                                         state.SetIterationTime(seconds);
                                     }
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(runs)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastestRun);
}

void addProcessBenchmark(const std::string& name, Arguments arguments, int runs,
                         std::function<void()> before) {
    // The single step must exit with 0, or the benchmark is skipped with an error.
    addProcessesBenchmark(name, {{std::move(arguments), 0}}, runs, std::move(before));
}

} // namespace trovela::bench
