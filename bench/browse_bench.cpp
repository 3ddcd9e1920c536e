// Opening and browsing: open + show point 0, show the last point, step forward
// through 1 000 points, and the naive one-read-per-record reader for comparison.

#include "bench/bench_support.h"
#include "editor/editor.h"

#include <fcntl.h>
#include <unistd.h>

namespace trovela::bench {

namespace {

// Registers the timings for opening a file, showing its last point and stepping through its final
// points, once per file and with the file's label in the name. Editor operations run beside floors
// that do bare reads of the same file through readOnce, and showing the last point also runs
// beside a reader that issues one pread per record. The bodies run after registration has
// returned, so they hold their own copies of what they need.
constexpr std::int32_t stepCount = 1000;

/// Shows the last point the way a literal record-by-record port would: one read call
/// for the count, one per point record up to the point, one per link.
std::int64_t showLastPointNaively(const std::filesystem::path& path) {
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        fail("naive: cannot open " + path.string());
    }
    std::uint8_t count[4];
    if (::pread(file, count, 4, layout::pointCountOffset) != 4) {
        fail("naive: short read");
    }
    const std::int32_t pointCount = loadInt32(count);
    std::int64_t linksBefore = 0;
    PointRecord point;
    // Link records carry no index of their own here: the place of a point's links follows from the
    // link counts of the points before it, so the records are read in order from point 0.
    for (std::int32_t k = 0; k < pointCount; ++k) {
        PointBytes bytes;
        if (::pread(file, bytes.data(), bytes.size(), pointOffset(k)) !=
            static_cast<ssize_t>(bytes.size())) {
            fail("naive: short read");
        }
        point = decodePoint(bytes);
        // The last point's own links are left out of the sum. With link counts 2, 3 and 4,
        // linksBefore ends at 5, and the last point's links start five link records into the link
        // block.
        if (k + 1 < pointCount) {
            linksBefore += point.linkCount;
        }
    }
    const std::int64_t first = linkBlockOffset(pointCount) + layout::linkRecordSize * linksBefore;
    std::int64_t sum = 0;
    for (int r = 0; r < std::min<int>(point.linkCount, linkGridRows); ++r) {
        LinkBytes bytes;
        if (::pread(file, bytes.data(), bytes.size(), first + layout::linkRecordSize * r) !=
            static_cast<ssize_t>(bytes.size())) {
            fail("naive: short read");
        }
        sum += decodeLink(bytes).target;
    }
    ::close(file);
    // The sum gives the caller a result that depends on the decoded links, which it hands to
    // DoNotOptimize so the work is kept.
    return sum;
}

} // namespace

void registerBrowseBenchmarks(const std::vector<BenchFile>& files) {
    for (const auto& file : files) {
        const auto name = [&](const char* op) { return std::string(op) + "/" + file.label; };

        add(name("open_show_first"), [file](benchmark::State& state) {
            Editor editor;
            for (auto _ : state) {
                // The open shows point 0 itself, as the window takes it from the outcome.
                auto opened = editor.open(file.path);
                if (opened.status != OpenStatus::Opened || !opened.first.point) {
                    state.SkipWithError("open failed");
                }
                benchmark::DoNotOptimize(opened);
            }
        });
        add(name("open_show_first") + "/floor", [file](benchmark::State& state) {
            // pointOffset(1) is where point 0's record ends, so the read covers the start of the
            // file through that record and no links.
            FloorBuffer buffer(0, pointOffset(1));
            for (auto _ : state) {
                readOnce(file.path, 0, buffer.bytes());
                benchmark::DoNotOptimize(buffer.bytes().data());
            }
        });

        add(name("show_last"), [file](benchmark::State& state) {
            // Opened before the timed loop, so the measurement covers showIndex alone.
            Editor editor = openedEditor(file);
            for (auto _ : state) {
                auto view = editor.showIndex(file.pointCount - 1);
                if (!view.point) {
                    state.SkipWithError("show failed");
                }
                benchmark::DoNotOptimize(view);
            }
        });
        addPointTableFloor(name("show_last"), file);
        add(name("show_last") + "/naive", [file](benchmark::State& state) {
            for (auto _ : state) {
                benchmark::DoNotOptimize(showLastPointNaively(file.path));
            }
        });

        // The heaviest stretch: the last 1 000 points, each step reading the longest prefixes.
        const std::int32_t firstStep = std::max(1, file.pointCount - stepCount + 1);
        add(name("step_1000"), [file, firstStep](benchmark::State& state) {
            Editor editor = openedEditor(file);
            for (auto _ : state) {
                // One iteration is the whole stretch, so the reported time is for all its steps
                // together.
                for (std::int32_t index = firstStep - 1; index < file.pointCount; ++index) {
                    auto view = editor.showIndex(index);
                    benchmark::DoNotOptimize(view);
                }
            }
        });
        add(name("step_1000") + "/floor", [file, firstStep](benchmark::State& state) {
            FloorBuffer buffer(pointOffset(0), layout::pointRecordSize * file.pointCount);
            for (auto _ : state) {
                // Position p reads the first p records, the prefix ending with the point the
                // editor shows at index p - 1. The buffer holds the full table, so one allocation
                // serves every step.
                for (std::int32_t position = firstStep; position <= file.pointCount; ++position) {
                    readOnce(file.path, pointOffset(0),
                             buffer.bytes().first(layout::pointRecordSize * position));
                    benchmark::DoNotOptimize(buffer.bytes().data());
                }
            }
        });
    }
}

} // namespace trovela::bench
