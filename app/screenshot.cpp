// Grabs the main window as a PNG on the offscreen platform:
//   trovela-screenshot <check.bin> <out.png> [index]
// opens the file as the user would, moves to the index if one is given, and saves
// the window's picture (menu bar and client area).

#include "browser/main_window.h"
#include "waypoint/file_access.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: trovela-screenshot <check.bin> <out.png> [index]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const std::filesystem::path checkBin(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);

    trovela::MainWindow window(trovela::executableFolder());
    window.setCheckBinChooser([&](const std::filesystem::path&) {
        return std::optional<std::filesystem::path>(checkBin);
    });
    window.show();
    window.control<QAction>("open1")->trigger();
    if (!window.editor().hasDocument()) {
        std::fprintf(stderr, "trovela-screenshot: %s cannot be browsed\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        window.control<QLineEdit>("Text5")->setText(QString::fromLocal8Bit(argv[3]));
        auto* goTo = window.control<QPushButton>("Command1");
        goTo->setFocus();
        goTo->click();
    }
    QApplication::processEvents();
    if (!window.grab().save(output, "PNG")) {
        std::fprintf(stderr, "trovela-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
