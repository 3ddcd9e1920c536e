// Peak memory of Add on the largest file Add accepts, above what the process holds
// before it: the kernel's high-water mark is reset just before the action. Prints one
// JSON object for bench/report.py.
//   trovela_add_memory --data=<folder>

#include "bench/bench_support.h"
#include "editor/editor.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    using namespace trovela;
    const auto data = bench::dataFolderArgument(argc, argv);
    const auto original = data / "largest-add.bin";
    const auto work = data / "add-memory.bin";
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(original, error);
    if (error) {
        bench::fail("cannot read " + original.string());
    }
    std::int64_t worst = 0;
    for (bool front : {true, false}) {
        std::filesystem::copy_file(original, work,
                                   std::filesystem::copy_options::overwrite_existing);
        Editor editor;
        SilentFeedback feedback;
        if (editor.open(work).status != OpenStatus::Opened || !editor.showIndex(0).point) {
            bench::fail("cannot open " + work.string());
        }
        // Front: below every X of the file (everything moves); end: above every X.
        const double x = front ? -1.0e6 : 1.0e6;
        bench::resetPeak();
        const std::int64_t baseline = bench::statusBytes("VmRSS:");
        if (!editor.add({x, 1.0, 0.0, PointKind::Bars, RoutePosition::Start}, feedback).inserted) {
            bench::fail("Add inserted nothing");
        }
        worst = std::max(worst, bench::statusBytes("VmHWM:") - baseline);
    }
    std::filesystem::remove(work);
    std::printf("{\"memory\": {\"operation\": \"Add on the largest file: peak memory above the "
                "process's baseline\", \"peak_above_baseline\": %lld, \"file_size\": %zu, "
                "\"target\": 2}}\n",
                static_cast<long long>(worst), static_cast<std::size_t>(fileSize));
    return 0;
}
