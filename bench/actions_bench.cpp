// Actions that read the whole point table: the N.P. save with its uniqueness scan, and
// the type and proximity searches when they find nothing. Each is judged by one read
// of the whole point table; the save's floor also writes the 30-byte record back.

#include "bench/bench_support.h"
#include "editor/editor.h"
#include "lang/ui_texts.h"

#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace trovela::bench {

namespace {

/// Reads every point record of the file once, for the set-up of the benchmarks.
std::vector<PointRecord> allPoints(const BenchFile& file) {
    auto opened = WaypointFile::open(file.path, Access::Read);
    if (!opened) {
        fail("cannot open " + file.path.string());
    }
    auto points = opened->readPoints(0, file.pointCount);
    if (!points) {
        fail("cannot read the points of " + file.path.string());
    }
    return *points;
}

/// Two N.P. numbers that no point of the file holds.
std::pair<std::int16_t, std::int16_t> unusedNumbers(const std::vector<PointRecord>& points) {
    std::set<std::int16_t> held;
    for (const auto& p : points) {
        held.insert(p.np);
    }
    std::vector<std::int16_t> free;
    for (std::int32_t n = 32767; n > 0 && free.size() < 2; --n) {
        if (!held.contains(static_cast<std::int16_t>(n))) {
            free.push_back(static_cast<std::int16_t>(n));
        }
    }
    if (free.size() < 2) {
        fail("no free N.P. numbers");
    }
    return {free[0], free[1]};
}

/// Index in the type list of a type no point after point 0 has.
std::int32_t absentType(const std::vector<PointRecord>& points) {
    std::set<std::uint16_t> present;
    for (std::size_t i = 1; i < points.size(); ++i) {
        present.insert(static_cast<std::uint16_t>(points[i].type));
    }
    for (std::size_t k = 0; k < pointTypeTable.size(); ++k) {
        if (!present.contains(pointTypeTable[k].code)) {
            return static_cast<std::int32_t>(k);
        }
    }
    fail("every listed type occurs in the file");
}

/// Registers name + "/floor" for the N.P. save on the last point: the file opened for
/// writing, one read of the whole point table, and the last record written back where
/// it lies with one pwrite, as the save writes it.
void addNpSaveFloor(const std::string& name, const BenchFile& file) {
    add(name + "/floor", [file](benchmark::State& state) {
        FloorBuffer table(pointOffset(0), layout::pointRecordSize * file.pointCount);
        const std::int64_t last = pointOffset(file.pointCount - 1);
        const auto record = table.bytes().last(layout::pointRecordSize);
        for (auto _ : state) {
            const int fd = ::open(file.path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0 ||
                ::pread(fd, table.bytes().data(), table.bytes().size(), pointOffset(0)) !=
                    static_cast<ssize_t>(table.bytes().size()) ||
                ::pwrite(fd, record.data(), record.size(), last) !=
                    static_cast<ssize_t>(record.size()) ||
                ::close(fd) != 0) {
                fail("floor: cannot read and write " + file.path.string());
            }
        }
    });
}

} // namespace

void registerActionBenchmarks(const std::vector<BenchFile>& files) {
    for (const auto& file : files) {
        const auto points = allPoints(file);
        const auto name = [&](const char* op) { return std::string(op) + "/" + file.label; };

        // On the last point, so that the scan meets the number on show only at its
        // end; two free numbers in turn make every save a full scan and a write.
        const auto numbers = unusedNumbers(points);
        add(name("save_np"), [file, numbers](benchmark::State& state) {
            Editor editor = editorOnIndex(file, file.pointCount - 1);
            SilentFeedback feedback;
            // A run before this one may have left either number on the point.
            bool second = editor.buffers().pointBuffer.np == numbers.first;
            for (auto _ : state) {
                const auto np = second ? numbers.second : numbers.first;
                second = !second;
                if (auto saved = editor.saveNp(np, feedback); !saved) {
                    state.SkipWithError(("the N.P. save failed: " +
                                         std::to_string(static_cast<int>(saved.error().code)))
                                            .c_str());
                    break;
                }
            }
        });
        addNpSaveFloor(name("save_np"), file);

        const std::int32_t type = absentType(points);
        add(name("find_type_none"), [file, type](benchmark::State& state) {
            Editor editor = editorOnIndex(file, 0);
            for (auto _ : state) {
                if (editor.findNextTypeIndex(type)) {
                    state.SkipWithError("the type search found a point");
                    break;
                }
            }
        });
        addPointTableFloor(name("find_type_none"), file);

        add(name("find_nearby_none"), [file](benchmark::State& state) {
            Editor editor = editorOnIndex(file, 0);
            SilentFeedback feedback;
            // Far outside the town the generator builds: no point is that near.
            const ProximityInput far{1.0e6, 1.0e6, 10};
            for (auto _ : state) {
                if (editor.findNearbyIndex(far, feedback)) {
                    state.SkipWithError("the proximity search found a point");
                    break;
                }
            }
        });
        addPointTableFloor(name("find_nearby_none"), file);
    }
}

} // namespace trovela::bench
