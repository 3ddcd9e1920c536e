// Grabs the main window as a PNG on the offscreen platform:
//   trovela-screenshot <check.bin> <out.png> [index] [--map <map.png> [locations.bin]]
// opens the file as the user would, moves to the index if one is given, and saves
// the window's picture (menu bar and client area); with --map, also the map window,
// with the named positions of a location file when one is given; with --selection
// <selection.png> before --map, also the map with the Select tool holding the points
// in the middle of the view; with --route <route.png> before --map, also the map with
// the Route tool drawing a route across the middle (on a copy of the file, which the
// route's points are written into).

#include "window/main_window.h"
#include "map/map_window.h"
#include "waypoint/file_access.h"
#include "widgets/path_text.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <string_view>

namespace {

/// Takes "name value" out of the arguments; the value, or nothing when name is not there.
QString takeOption(int& argc, char** argv, std::string_view name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == name) {
            const QString value = QString::fromLocal8Bit(argv[i + 1]);
            for (int j = i; j + 2 <= argc; ++j) {
                argv[j] = argv[j + 2];
            }
            argc -= 2;
            return value;
        }
    }
    return {};
}

void waitForMap(const trovela::MapWindow& map) {
    while (!map.isUpToDate()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QApplication::processEvents();
}

/// Draws a route with the Route tool, the view zoomed in 3x on the middle: four clicks on
/// the ground from left to right, the cursor then further on, where the dashed line
/// runs to.
void drawRoute(trovela::MapWindow& map) {
    map.setTool(trovela::MapWindow::Tool::Route);
    trovela::MapCanvas& canvas = *map.canvas();
    canvas.setLegendShown(false);
    canvas.zoomAt(QPointF(canvas.width() / 2.0, canvas.height() / 2.0), 3.0);
    waitForMap(map);
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
        QApplication::sendEvent(&canvas, &event);
    };
    const double rows[] = {0.4, 0.58, 0.5, 0.62, 0.45};
    for (int k = 0; k < 5; ++k) {
        QPointF at(canvas.width() * (0.2 + 0.15 * k), canvas.height() * rows[k]);
        // On the ground, beside any point that lies there.
        for (int step = 0; canvas.pointAt(at) && step < 50; ++step) {
            at += QPointF(0, 6);
        }
        send(QEvent::MouseMove, at, Qt::NoButton);
        if (k < 4) {
            send(QEvent::MouseButtonPress, at, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, at, Qt::NoButton);
            waitForMap(map);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QString mapOutput, locations;
    const QString selectionOutput = takeOption(argc, argv, "--selection");
    const QString routeOutput = takeOption(argc, argv, "--route");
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
                             "[--selection <selection.png>] [--route <route.png>] "
                             "[--map <map.png> [locations.bin]]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::filesystem::path checkBin(argv[1]);
    // The route's points are written into a copy, never into the file given.
    QTemporaryDir copies;
    if (!routeOutput.isEmpty()) {
        const auto copy = trovela::qStringToPath(copies.path()) / checkBin.filename();
        std::error_code failed;
        if (!copies.isValid() || !std::filesystem::copy_file(checkBin, copy, failed)) {
            std::fprintf(stderr, "trovela-screenshot: cannot copy %s\n", argv[1]);
            return 1;
        }
        checkBin = copy;
    }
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
        if (!selectionOutput.isEmpty()) {
            map->setTool(trovela::MapWindow::Tool::Select);
            trovela::MapCanvas* canvas = map->canvas();
            const QRectF middle(canvas->width() * 0.35, canvas->height() * 0.35,
                                canvas->width() * 0.3, canvas->height() * 0.3);
            canvas->setSelection(canvas->pointsIn(middle));
            QApplication::processEvents();
            if (!map->grab().save(selectionOutput, "PNG")) {
                std::fprintf(stderr, "trovela-screenshot: cannot write the selection\n");
                return 1;
            }
            map->canvas()->setSelection({});
        }
        if (!routeOutput.isEmpty()) {
            drawRoute(*map);
            if (!map->grab().save(routeOutput, "PNG")) {
                std::fprintf(stderr, "trovela-screenshot: cannot write the route\n");
                return 1;
            }
        }
    }
    return 0;
}

