// Add at the front of the file (every record and link moves) and at its end, the move
// of the first point to the end, and the editor's other actions that rewrite the file,
// with the flush on as the editor does it. Each is judged from the same state (the file
// restored, opened, and the same preparation made) by reading the whole file, writing as
// many bytes as the edit leaves to a new file, flushing that, renaming it into place and
// flushing the folder. Add
// refuses a full file, so its benchmarks run on the largest file it still accepts:
// 32 766 points.

#include "bench/bench_support.h"
#include "editor/editor.h"
#include "waypoint/file_access.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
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

/// The work file opened as the window opens it, with prepare (when given) done on it:
/// the state in which an edit and its floor start.
void prepareWork(Editor& editor, const std::vector<std::uint8_t>& bytes,
                 const std::filesystem::path& work, const std::function<bool(Editor&)>& prepare) {
    writeFlushed(work, bytes);
    editor.resetRouteOptions();
    if (editor.open(work).status != OpenStatus::Opened) {
        fail("cannot open " + work.string());
    }
    if (prepare && !prepare(editor)) {
        fail("the edit's preparation failed on " + work.string());
    }
}

/// The least a rewrite of the file at work must do, written to the durability of the
/// commit: one read of the whole file into a buffer nobody filled, as many bytes as the
/// edit leaves written to a new file beside it, flushed, renamed over it, and the folder
/// flushed so that the rename survives a power cut.
void durableRewrite(const std::filesystem::path& work, std::uint8_t* buffer, std::size_t read,
                    std::size_t written) {
    auto temporary = work;
    temporary += ".floor-tmp";
    const int source = ::open(work.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0 || ::read(source, buffer, read) != static_cast<ssize_t>(read) ||
        ::close(source) != 0) {
        fail("floor: cannot read " + work.string());
    }
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::write(file, buffer, written) != static_cast<ssize_t>(written) ||
        ::fsync(file) != 0 || ::close(file) != 0) {
        fail("floor: cannot write " + temporary.string());
    }
    if (std::rename(temporary.c_str(), work.c_str()) != 0) {
        fail("floor: cannot rename over " + work.string());
    }
    const int folder = ::open(work.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) {
        fail("floor: cannot flush the folder of " + work.string());
    }
}

/// Registers name: the editor's edit of a fresh, flushed copy of bytes at work, opened as
/// the window opens it, with the flush on as the editor does it; only the edit is timed,
/// after prepare (untimed) when given. And name + "/floor": from the same state, one
/// durable rewrite of the file (durableRewrite) by as many bytes as the edit leaves.
void addEditorRewrite(const std::string& name, const std::vector<std::uint8_t>& bytes,
                      const std::filesystem::path& work, std::function<bool(Editor&)> edit,
                      std::function<bool(Editor&)> prepare = {}) {
    defaultReplaceOptions().flush = true;
    std::size_t read = 0;
    std::size_t written = 0;
    {
        Editor editor;
        prepareWork(editor, bytes, work, prepare);
        read = static_cast<std::size_t>(std::filesystem::file_size(work));
        if (!edit(editor)) {
            fail(name + ": the edit was not made");
        }
        written = static_cast<std::size_t>(std::filesystem::file_size(work));
    }
    add(name, [bytes, work, edit, prepare](benchmark::State& state) {
        defaultReplaceOptions().flush = true;
        Editor editor;
        for (auto _ : state) {
            state.PauseTiming();
            prepareWork(editor, bytes, work, prepare);
            state.ResumeTiming();
            if (!edit(editor)) {
                state.SkipWithError("the edit was not made");
                break;
            }
        }
    });
    add(name + "/floor", [bytes, work, prepare, read, written](benchmark::State& state) {
        defaultReplaceOptions().flush = true;
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[std::max(read, written)]);
        Editor editor;
        for (auto _ : state) {
            state.PauseTiming();
            prepareWork(editor, bytes, work, prepare);
            state.ResumeTiming();
            durableRewrite(work, buffer.get(), read, written);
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

    // Near the front of the file, so that most of it moves: point 0 deleted, a link from
    // point 0 to the last point added, point 0's first link deleted; and Undo and Redo
    // of an Add at the front.
    const double front = xOutside(original, true);
    const auto addAtFront = [front](Editor& editor) {
        SilentFeedback feedback;
        return editor.add({front, 1.0, 0.0, PointKind::Bars, RoutePosition::Start}, feedback)
            .inserted;
    };
    const auto onPointZero = [](Editor& editor) {
        return static_cast<bool>(editor.showIndex(0).point);
    };
    addEditorRewrite("delete_point/largest", bytes, work,
                     [](Editor& editor) { return editor.deletePoint(0).done(); });
    addEditorRewrite("add_link/largest", bytes, work, [](Editor& editor) {
        SilentFeedback feedback;
        return editor.addLink(0, editor.pointCount() - 1, false, feedback).done();
    });
    addEditorRewrite(
        "delete_link/largest", bytes, work,
        [](Editor& editor) { return editor.deleteLink(0).done(); }, onPointZero);
    addEditorRewrite(
        "undo_add/largest", bytes, work, [](Editor& editor) { return editor.undo().done; },
        addAtFront);
    addEditorRewrite(
        "redo_add/largest", bytes, work, [](Editor& editor) { return editor.redo().done; },
        [addAtFront](Editor& editor) { return addAtFront(editor) && editor.undo().done; });
}

void registerMoveBenchmarks(const std::filesystem::path& original) {
    const auto bytes = wholeFile(original);
    const auto work = std::filesystem::path(original).replace_filename("move-work.bin");
    // Point 0 past the last point: every record and link moves, and every target too.
    const double x = xOutside(original, false);
    addEditorRewrite("move_front_to_end/largest", bytes, work, [x](Editor& editor) {
        return editor.movePoint({0, x, 1.0, 0.0}).done();
    });
}

} // namespace trovela::bench
