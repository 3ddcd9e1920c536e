// The benchmark program of the core: google-benchmark's own flags, plus
// --data=<folder> naming the folder that bench/run.sh filled with the generated files.

#include "bench/bench_support.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto data = trovela::bench::dataFolderArgument(argc, argv);
    const auto files = trovela::bench::loadBenchFiles(data);
    trovela::bench::registerBrowseBenchmarks(files);
    trovela::bench::registerActionBenchmarks(files);
    trovela::bench::registerLocationBenchmarks(data / "locations.bin");
    trovela::bench::registerAddBenchmarks(data / "largest-add.bin");
    trovela::bench::registerMoveBenchmarks(data / "largest.bin");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
