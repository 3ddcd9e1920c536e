// The editor's start as a whole process: from the start of trovela_start_probe with
// the largest file as its argument to its window's first paint, beside the start of a
// minimal Qt program that shows one empty window of the same size and ends at its first
// paint. Both run on the platform Qt is given (offscreen, or an X server) and are named
// after it; each run is one process, after 2 warm-ups, interleaved with the other.
//
//   trovela_start_bench --probe=<trovela_start_probe> --floor=<trovela_first_paint_floor>
//                       --file=<check.bin> [--runs=N] [benchmark flags]

#include "bench/bench_support.h"
#include "bench/process_run.h"

#include <cstdlib>
#include <string_view>

namespace {

using namespace trovela::bench;

/// The window size the program printed at its first paint; stops the benchmark unless
/// it ended well, twice, with the same size.
std::string firstPaintSize(const Arguments& arguments) {
    std::string size;
    for (int k = 0; k < 2; ++k) {
        const Finished run = runProcess(arguments, true);
        if (run.exitStatus != 0 || run.output.find('x') == std::string::npos) {
            fail(shown(arguments) + " did not end at its first paint (status " +
                 std::to_string(run.exitStatus) + ")");
        }
        if (k > 0 && run.output != size) {
            fail(shown(arguments) + " painted windows of two sizes");
        }
        size = run.output;
    }
    return size.substr(0, size.find('\n'));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string probe;
    std::string floor;
    std::string file;
    int runs = 31;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        const auto value = [&](std::string_view key) {
            return arg.starts_with(key) ? std::string(arg.substr(key.size())) : std::string();
        };
        if (arg.starts_with("--probe=")) {
            probe = value("--probe=");
        } else if (arg.starts_with("--floor=")) {
            floor = value("--floor=");
        } else if (arg.starts_with("--file=")) {
            file = value("--file=");
        } else if (arg.starts_with("--runs=")) {
            runs = std::atoi(value("--runs=").c_str());
        } else {
            fail("unknown argument " + std::string(arg));
        }
    }
    if (probe.empty() || floor.empty() || file.empty() || runs < 1) {
        fail("usage: trovela_start_bench --probe=<program> --floor=<program> --file=<check.bin> "
             "[--runs=N]");
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string name = std::string("start/") + (platform ? platform : "default");

    const Arguments start{probe, file};
    const std::string size = firstPaintSize(start);
    const Arguments least{floor, size};
    if (firstPaintSize(least) != size) {
        fail(shown(least) + " painted a window of another size than " + size);
    }
    benchmark::AddCustomContext("start window size", size);
    addProcessBenchmark(name, start, runs);
    addProcessBenchmark(name + "/floor", least, runs);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
