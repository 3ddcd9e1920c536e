// The floor of the editor's start: the least Qt program with a window, one empty
// QWidget of the main window's size, shown and ended at its first paint
// (first_paint.h). It links Qt's widgets and nothing of the project.
//
//   trovela_first_paint_floor WIDTHxHEIGHT

#include "bench/first_paint.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int width = 0;
    int height = 0;
    if (argc != 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 ||
        height <= 0) {
        std::fputs("usage: trovela_first_paint_floor WIDTHxHEIGHT\n", stderr);
        return 2;
    }
    QWidget window;
    window.resize(width, height);
    const trovela::bench::EndAtFirstPaint end(window);
    window.show();
    return app.exec();
}
