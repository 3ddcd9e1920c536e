// Add at the front of the file (every record and link moves) and at its end, and the
// editor's other actions that rewrite the file, with the flush on as the editor does it.
// Judged by reading the whole file, writing it to a new file, flushing that, renaming it
// into place and flushing the folder. Add refuses a full file, so these run on the
// largest file it still accepts: 32 766 points.

#include "bench/bench_support.h"
#include "editor/editor.h"
#include "waypoint/file_access.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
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

} // namespace

void registerAddBenchmarks(const std::filesystem::path& original) {
    const auto bytes = wholeFile(original);
    const auto work = std::filesystem::path(original).replace_filename("add-work.bin");

    // Add at the front and at the end, and the other actions that rewrite the file, each
    // on a fresh copy, near its front so that most of the file moves: point 0 deleted, a
    // link from point 0 to the last point added, point 0's first link deleted; and Undo
    // and Redo of an Add at the front.
    const double front = xOutside(original, true);
    const auto edit = [bytes, work, front](const char* name, int addsBefore, int undosBefore,
                                           std::function<bool(Editor&)> action) {
        add(std::string(name) + "/largest", [bytes, work, front, addsBefore, undosBefore, action,
                                             name = std::string(name)](benchmark::State& state) {
            defaultReplaceOptions().flush = true;
            Editor editor;
            SilentFeedback feedback;
            for (auto _ : state) {
                state.PauseTiming();
                writeFlushed(work, bytes);
                editor.resetRouteOptions();
                if (editor.open(work).status != OpenStatus::Opened || !editor.showPoint(1).point) {
                    fail("cannot open " + work.string());
                }
                for (int k = 0; k < addsBefore; ++k) {
                    const AddInput input{front, 1.0, 0.0, PointKind::Bars, RoutePosition::Start};
                    if (!editor.add(input, feedback).inserted) {
                        fail("Add inserted nothing before the action");
                    }
                }
                for (int k = 0; k < undosBefore; ++k) {
                    if (!editor.undo().done) {
                        fail("Undo did nothing before the action");
                    }
                }
                state.ResumeTiming();
                if (!action(editor)) {
                    state.SkipWithError((name + " did nothing").c_str());
                    break;
                }
            }
        });
    };
    for (const bool atFront : {true, false}) {
        const double x = atFront ? front : xOutside(original, false);
        edit(atFront ? "add_front" : "add_end", 0, 0, [x](Editor& e) {
            SilentFeedback feedback;
            return e.add({x, 1.0, 0.0, PointKind::Bars, RoutePosition::Start}, feedback).inserted;
        });
    }
    edit("delete_point", 0, 0, [](Editor& e) { return e.deletePoint(0).done(); });
    edit("add_link", 0, 0, [](Editor& e) {
        SilentFeedback feedback;
        return e.addLink(0, e.pointCount() - 1, false, feedback).done();
    });
    edit("delete_link", 0, 0, [](Editor& e) { return e.deleteLink(0).done(); });
    edit("undo_add", 1, 0, [](Editor& e) { return e.undo().done; });
    edit("redo_add", 1, 1, [](Editor& e) { return e.redo().done; });

    // The floor rewrites a copy beside the file, so that the file itself stays as made.
    const auto scratch = std::filesystem::path(original).replace_filename("add-floor.bin");
    writeFlushed(scratch, bytes);
    const auto floor = [original, scratch](benchmark::State& state) {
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
            // Add flushes the folder too, so that the rename survives a power cut.
            const int folder =
                ::open(scratch.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) {
                fail("floor: cannot flush the folder of " + scratch.string());
            }
        }
    };
    for (const char* name : {"add_front", "add_end", "delete_point", "add_link", "delete_link",
                             "undo_add", "redo_add"}) {
        add(std::string(name) + "/largest/floor", floor);
    }
}

} // namespace trovela::bench
