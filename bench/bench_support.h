#pragma once

// What every benchmark shares: the files it runs on and the raw operations that
// serve as floors. A floor is a real measured operation on the same file, done the
// cheapest way the system allows: open, one read (or write) call, close.

#include "editor/editor.h"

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

/// A buffer for a floor's read: its first byte lies at the same place within a page
/// as the file offset it is read from, the copy the system does fastest.
class FloorBuffer {
  public:
    FloorBuffer(std::int64_t fileOffset, std::size_t size);
    ~FloorBuffer();
    FloorBuffer(const FloorBuffer&) = delete;
    FloorBuffer& operator=(const FloorBuffer&) = delete;
    std::span<std::uint8_t> bytes() const { return {m_begin, m_size}; }

  private:
    void* m_storage = nullptr;
    std::uint8_t* m_begin = nullptr;
    std::size_t m_size = 0;
};

/// Opens path, reads out.size() bytes at offset with one pread, closes it. Aborts
/// the benchmark when the bytes are not all there: a floor that reads less is no floor.
void readOnce(const std::filesystem::path& path, std::int64_t offset, std::span<std::uint8_t> out);

/// The fastest of a benchmark's repetitions, reported beside the median as "min":
/// bench/report.py judges a floor against its operation by it, the measure least moved
/// by other work on the machine.
double fastestRun(const std::vector<double>& runs);

/// Registers a benchmark in wall-clock microseconds (the file actions wait on the
/// system, so CPU time would hide part of them), with the fastest run among its
/// statistics.
benchmark::internal::Benchmark* add(const std::string& name,
                                    std::function<void(benchmark::State&)> body);

/// Registers name + "/floor": one read of the file's whole point table.
void addPointTableFloor(const std::string& name, const BenchFile& file);

/// An editor with the file open; stops the program when it does not open.
Editor openedEditor(const BenchFile& file);
/// An editor with the file open and the point at index on show; stops the
/// program when either fails.
Editor editorOnIndex(const BenchFile& file, std::int32_t index);

[[noreturn]] void fail(const std::string& message);

/// The folder given as --data=<folder>, the only argument besides google-benchmark's.
std::filesystem::path dataFolderArgument(int argc, char** argv);

/// A "Vm...:  N kB" line of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes.
std::int64_t statusBytes(const char* key);
/// Resets the process's high-water mark of memory (VmHWM) to what it holds now.
void resetPeak();

void registerBrowseBenchmarks(const std::vector<BenchFile>& files);
void registerActionBenchmarks(const std::vector<BenchFile>& files);
/// locations: a location file of 10 000 records, opened as List1 opens it.
void registerLocationBenchmarks(const std::filesystem::path& locations);
/// original: the largest check.bin Add accepts (32 766 points); it is not changed.
void registerAddBenchmarks(const std::filesystem::path& original);
/// original: the largest check.bin (32 767 points); it is not changed.
void registerMoveBenchmarks(const std::filesystem::path& original);

} // namespace trovela::bench
