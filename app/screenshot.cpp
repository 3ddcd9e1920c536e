// Grabs the main window as a PNG on the offscreen platform:
//   trovela-screenshot <check.bin> <out.png> [index] [--map <map.png> [locations.bin]]
// opens the file as the user would, moves to the index if one is given, and saves
// the window's picture (menu bar and client area); with --map, also the map window,
// with the named positions of a location file when one is given.

#include "window/main_window.h"
#include "map/map_window.h"
#include "waypoint/file_access.h"
#include "widgets/path_text.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    QString mapOutput, locations;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--map" && i + 1 < argc) {
            mapOutput = QString::fromLocal8Bit(argv[i + 1]);
            if (i + 2 < argc) {
                locations = QString::fromLocal8Bit(argv[i + 2]);
            }
            argc = i;
            break;
        }
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: trovela-screenshot <check.bin> <out.png> [index] "
                             "[--map <map.png> [locations.bin]]\n");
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
    if (!locations.isEmpty()) {
        window.setLocationFileChooser([&](const std::filesystem::path&) {
            return std::optional<std::filesystem::path>(trovela::qStringToPath(locations));
        });
        window.control<QAction>("otkl")->trigger();
        auto* list = window.control<QListView>("List1");
        list->setCurrentIndex(list->model()->index(0, 0));
    }
    QApplication::processEvents();
    if (!window.grab().save(output, "PNG")) {
        std::fprintf(stderr, "trovela-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    if (!mapOutput.isEmpty()) {
        window.control<QAction>("mapItem")->trigger();
        auto* map = window.findChild<trovela::MapWindow*>("mapWindow");
        if (!map) {
            return 1;
        }
        map->resize(900, 640);
        // The picture under the map, when the file has one, is decoded in the background.
        while (map->picture()->isLoading() || !map->isUpToDate()) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QApplication::processEvents();
        map->canvas()->fitAll();
        QApplication::processEvents();
        if (!map->grab().save(mapOutput, "PNG")) {
            std::fprintf(stderr, "trovela-screenshot: cannot write the map\n");
            return 1;
        }
    }
    return 0;
}
