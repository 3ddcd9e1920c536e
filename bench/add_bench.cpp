// Add at the front of the file (every record and link moves) and at its end, and the
// move of the first point to the end, with the flush on as the editor does it. Judged
// by reading the whole file, writing it to a new file, flushing that and renaming it
// into place. Add refuses a full file, so its benchmarks run on the largest file it
// still accepts: 32 766 points.

#include "bench/bench_support.h"
#include "editor/editor.h"
#include "waypoint/file_access.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace trovela::bench {

namespace {

std::vector<std::uint8_t> wholeFile(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        fail("cannot read " + path.string());
    }
    return *bytes;
}

/// Writes bytes to path with one write call and flushes them. The floor's rewrite is
/// this; before each Add it restores the file, leaving no dirty page for the measured
/// flush to write.
void writeFlushed(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 ||
        ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(file) != 0 || ::close(file) != 0) {
        fail("cannot write " + path.string());
    }
}

/// X of a point that goes before every point of the file, or after every one.
double xOutside(const std::filesystem::path& path, bool front) {
    auto file = WaypointFile::open(path, Access::Read);
    auto count = file ? file->readPointCount() : Result<std::int32_t>(Error{ErrorCode::OpenFailed});
    auto points =
        count ? file->readPoints(0, *count) : Result<std::vector<PointRecord>>(count.error());
    if (!points || points->empty()) {
        fail("cannot read the points of " + path.string());
    }
    return front ? points->front().x - 10.0 : points->back().x + 10.0;
}

/// The floor of a rewrite of original: one read of it, its bytes written to a new file
/// beside a copy of it, flushed and renamed over the copy, so that original stays as made.
std::function<void(benchmark::State&)> rewriteFloor(const std::filesystem::path& original,
                                                    const std::string& scratchName) {
    const auto scratch = std::filesystem::path(original).replace_filename(scratchName);
    writeFlushed(scratch, wholeFile(original));
    return [original, scratch](benchmark::State& state) {
        auto temporary = scratch;
        temporary += ".tmp";
        for (auto _ : state) {
            auto image = readWholeFile(original);
            if (!image) {
                fail("floor: cannot read " + original.string());
            }
            writeFlushed(temporary, *image);
            if (std::rename(temporary.c_str(), scratch.c_str()) != 0) {
                fail("floor: cannot rewrite " + scratch.string());
            }
        }
    };
}

/// Registers name: the editor's edit of a fresh, flushed copy of bytes at work, opened as
/// the window opens it, with the flush on as the editor does it; only the edit is timed.
void addEditorRewrite(const std::string& name, const std::vector<std::uint8_t>& bytes,
                      const std::filesystem::path& work, std::function<bool(Editor&)> edit) {
    add(name, [bytes, work, edit](benchmark::State& state) {
        defaultReplaceOptions().flush = true;
        Editor editor;
        for (auto _ : state) {
            state.PauseTiming();
            writeFlushed(work, bytes);
            editor.resetRouteOptions();
            if (editor.open(work).status != OpenStatus::Opened) {
                fail("cannot open " + work.string());
            }
            state.ResumeTiming();
            if (!edit(editor)) {
                state.SkipWithError("the edit was not made");
                break;
            }
        }
    });
}

} // namespace

void registerAddBenchmarks(const std::filesystem::path& original) {
    const auto bytes = wholeFile(original);
    const auto work = std::filesystem::path(original).replace_filename("add-work.bin");

    for (bool front : {true, false}) {
        const double x = xOutside(original, front);
        addEditorRewrite(
            std::string("add_") + (front ? "front" : "end") + "/largest", bytes, work,
            [x](Editor& editor) {
                SilentFeedback feedback;
                const AddInput input{x, 1.0, 0.0, PointKind::Bars, RoutePosition::Start};
                return editor.add(input, feedback).inserted;
            });
    }

    const auto floor = rewriteFloor(original, "add-floor.bin");
    add("add_front/largest/floor", floor);
    add("add_end/largest/floor", floor);
}

void registerMoveBenchmarks(const std::filesystem::path& original) {
    const auto bytes = wholeFile(original);
    const auto work = std::filesystem::path(original).replace_filename("move-work.bin");
    // Point 0 past the last point: every record and link moves, and every target too.
    const double x = xOutside(original, false);
    addEditorRewrite("move_front_to_end/largest", bytes, work, [x](Editor& editor) {
        return editor.movePoint({0, x, 1.0, 0.0}).done();
    });
    add("move_front_to_end/largest/floor", rewriteFloor(original, "move-floor.bin"));
}

} // namespace trovela::bench
