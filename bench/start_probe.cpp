// The editor started as its program starts it, with a file as its argument, ended at
// its window's first paint (first_paint.h): the operation of the start row. Everything
// before the window is shown is the editor's own start, line for line.
//
//   trovela_start_probe FILE

#include "bench/first_paint.h"
#include "waypoint/file_access.h"
#include "waypoint/large_buffers.h"
#include "window/main_window.h"
#include "window/main_window_start.h"

#include <QApplication>
#include <filesystem>

int main(int argc, char** argv) {
    trovela::ignoreFileSizeSignal();
    trovela::keepLargeBuffers();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: trovela_start_probe FILE\n", stderr);
        return 2;
    }
    trovela::identifyEditor();
    const auto window =
        trovela::startEditor(trovela::executableFolder(), std::filesystem::path(argv[1]));
    if (!window->editor().hasDocument()) {
        std::fprintf(stderr, "trovela_start_probe: %s was not opened\n", argv[1]);
        return 3;
    }
    const trovela::bench::EndAtFirstPaint end(*window);
    window->show();
    return app.exec();
}
