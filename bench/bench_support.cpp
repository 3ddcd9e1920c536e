// Helpers shared by the benchmark programs.

#include "bench/bench_support.h"

#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace trovela::bench {

// Does not return, so callers use a result right after the check that calls this. std::exit skips
// the destructors of the callers' locals.
void fail(const std::string& message) {
    std::fprintf(stderr, "trovela_bench: %s\n", message.c_str());
    std::exit(2);
}

std::vector<BenchFile> loadBenchFiles(const std::filesystem::path& folder) {
    std::vector<BenchFile> files;
    for (const char* label : {"largest", "typical"}) {
        BenchFile file{label, folder / (std::string(label) + ".bin"), 0};
        auto opened = WaypointFile::open(file.path, Access::Read);
        if (!opened) {
            fail("cannot open " + file.path.string());
        }
        auto count = opened->readPointCount();
        // At least one point is required because the benchmarks open index 0 and index pointCount
        // - 1.
        if (!count || *count < 1 || *count > layout::maxBrowsablePoints) {
            fail(file.path.string() + " is not a browsable check.bin");
        }
        file.pointCount = *count;
        files.push_back(file);
    }
    return files;
}

// Places the buffer at the same offset within a page as the data has in the file. For fileOffset
// 5000, 5000 % 4096 = 904, so m_begin lies 904 bytes past a page boundary; the extra page
// allocated leaves room for that shift, at most 4095.
FloorBuffer::FloorBuffer(std::int64_t fileOffset, std::size_t size) : m_size(size) {
    constexpr std::size_t page = 4096;
    if (::posix_memalign(&m_storage, page, size + page) != 0) {
        fail("floor: out of memory");
    }
    m_begin = static_cast<std::uint8_t*>(m_storage) + static_cast<std::size_t>(fileOffset) % page;
    std::fill(m_begin, m_begin + size, std::uint8_t{0}); // fault the pages in once
}

FloorBuffer::~FloorBuffer() {
    // Frees m_storage, the pointer posix_memalign gave; m_begin may lie inside the block.
    std::free(m_storage);
}

// Makes a single pread with no retry, so fewer bytes than out holds ends the program. The open and
// close count towards the floor's time.
void readOnce(const std::filesystem::path& path, std::int64_t offset, std::span<std::uint8_t> out) {
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        fail("floor: cannot open " + path.string());
    }
    ssize_t n = ::pread(file, out.data(), out.size(), static_cast<off_t>(offset));
    ::close(file);
    if (n != static_cast<ssize_t>(out.size())) {
        fail("floor: short read of " + path.string());
    }
}

double fastestRun(const std::vector<double>& runs) {
    // An empty list gives 0.0, since min_element would return end(), which must not be
    // dereferenced.
    return runs.empty() ? 0.0 : *std::min_element(runs.begin(), runs.end());
}

// The body is copied and runs only later, in RunSpecifiedBenchmarks, so it must capture by value
// whatever the registering function holds locally. Wall-clock time is used so that waiting for the
// disk counts.
benchmark::internal::Benchmark* add(const std::string& name,
                                    std::function<void(benchmark::State&)> body) {
    return benchmark::RegisterBenchmark(name.c_str(),
                                        [body](benchmark::State& state) { body(state); })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastestRun);
}

void addPointTableFloor(const std::string& name, const BenchFile& file) {
    add(name + "/floor", [file](benchmark::State& state) {
        // Allocated before the timed loop, so that only the reads are measured.
        FloorBuffer buffer(pointOffset(0), layout::pointRecordSize * file.pointCount);
        for (auto _ : state) {
            readOnce(file.path, pointOffset(0), buffer.bytes());
            benchmark::DoNotOptimize(buffer.bytes().data());
        }
    });
}

Editor openedEditor(const BenchFile& file) {
    Editor editor;
    if (editor.open(file.path).status != OpenStatus::Opened) {
        fail("cannot open " + file.path.string() + " in the editor");
    }
    return editor;
}

Editor editorOnIndex(const BenchFile& file, std::int32_t index) {
    Editor editor = openedEditor(file);
    if (!editor.showIndex(index).point) {
        fail("cannot open " + file.path.string() + " in the editor");
    }
    return editor;
}

} // namespace trovela::bench

namespace trovela::bench {

// Any argument but --data= is fatal, so benchmark::Initialize must first take its own flags out of
// argv. If --data= is repeated, the last one wins.
std::filesystem::path dataFolderArgument(int argc, char** argv) {
    std::filesystem::path data;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.starts_with("--data=")) {
            data = arg.substr(7);
        } else {
            fail("unknown argument " + std::string(arg));
        }
    }
    if (data.empty()) {
        fail("usage: " + std::string(argv[0]) + " --data=<folder> [benchmark flags]");
    }
    return data;
}

std::int64_t statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key)) {
            // stoll skips the padding and stops at the unit: "VmHWM:  2048 kB" gives 2048 * 1024 =
            // 2097152 bytes.
            return std::stoll(line.substr(std::string(key).size())) * 1024;
        }
    }
    fail(std::string("no ") + key + " in /proc/self/status");
}

void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers the "5", so a refused write shows only once it is flushed.
    if (!clear.flush()) {
        fail("cannot reset the peak through /proc/self/clear_refs");
    }
}

} // namespace trovela::bench
