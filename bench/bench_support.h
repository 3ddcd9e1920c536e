#pragma once

// What every benchmark shares: the files it runs on and the raw operations that
// serve as floors. A floor is a real measured operation on the same file, done the
// cheapest way the system allows: open, one read (or write) call, close.

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace trovela::bench {

/// One generated check.bin and what the benchmarks need to know about it.
struct BenchFile {
    std::string label; ///< "largest" or "typical", part of every benchmark name
    std::filesystem::path path;
    std::int32_t pointCount = 0;
};

/// The files in the data folder, in a fixed order; stops the program when one is missing.
std::vector<BenchFile> loadBenchFiles(const std::filesystem::path& folder);

/// Opens path, reads out.size() bytes at offset with one pread, closes it. Aborts
/// the benchmark when the bytes are not all there: a floor that reads less is no floor.
void readOnce(const std::filesystem::path& path, std::int64_t offset, std::span<std::uint8_t> out);

/// Registers a benchmark in wall-clock microseconds (the file actions wait on the
/// system, so CPU time would hide part of them).
benchmark::internal::Benchmark* add(const std::string& name,
                                    std::function<void(benchmark::State&)> body);

[[noreturn]] void fail(const std::string& message);

void registerBrowseBenchmarks(const std::vector<BenchFile>& files);

} // namespace trovela::bench
