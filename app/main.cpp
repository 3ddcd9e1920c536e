#include "window/main_window.h"
#include "window/main_window_start.h"
#include "waypoint/file_access.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <optional>

int main(int argc, char** argv) {
    trovela::ignoreFileSizeSignal();
    // Takes Qt's own options (-style, -platform, ...) out of argv.
    QApplication app(argc, argv);
    // The one argument is the check.bin to open: the desktop entry's %f.
    if (argc > 2) {
        std::fputs("usage: trovela [FILE]\n", stderr);
        return 2;
    }
    trovela::identifyEditor();
    std::optional<std::filesystem::path> file;
    if (argc == 2) {
        file = std::filesystem::path(argv[1]); // the bytes as given, whatever the encoding
    }
    const auto window = trovela::startEditor(trovela::executableFolder(), file);
    window->show();
    return app.exec();
}
