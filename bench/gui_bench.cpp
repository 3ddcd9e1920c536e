// The window's part of browsing: one step of the scroll bar on the last point of the
// largest file, the widgets filled and the window repainted (offscreen). Judged by the
// core's show of that point plus one repaint of the whole unchanged window.

#include "bench/bench_support.h"
#include "browser/main_window.h"
#include "map/map_painter.h"
#include "waypoint/checker.h"
#include "waypoint/file_access.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

namespace trovela::bench {
namespace {

/// Paints what needs painting now, then lets any update the step posted run, so that
/// nothing it changed is left unpainted.
void repaintNow(QWidget& window) {
    window.repaint();
    QCoreApplication::processEvents();
}

/// Paints the whole window again, every control of it, with nothing changed. A plain
/// repaint() of the window repaints only the controls marked as changed.
void repaintEverything(QWidget& window, const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        control->update();
    }
    repaintNow(window);
}

} // namespace
} // namespace trovela::bench

int main(int argc, char** argv) {
    using namespace trovela;
    using namespace trovela::bench;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    const auto data = dataFolderArgument(argc, argv);
    const BenchFile largest = loadBenchFiles(data).front();

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    MainWindow window(data); // lang.ini lives beside the files
    window.setCheckBinChooser([&](const std::filesystem::path&) { return largest.path; });
    window.show();
    window.control<QAction>("open1")->trigger();
    QScrollBar* bar = window.control<QScrollBar>("VScroll1");
    if (!bar || bar->maximum() != largest.pointCount) {
        fail("the window did not open " + largest.path.string());
    }
    bar->setValue(bar->maximum());
    repaintNow(window);

    // Steps alternate between the last point and the one before it, so that every
    // step changes the position and shows a point next to the end.
    add("gui_scroll_step/largest", [&](benchmark::State& state) {
        for (auto _ : state) {
            bar->triggerAction(bar->value() == bar->maximum()
                                   ? QAbstractSlider::SliderSingleStepSub
                                   : QAbstractSlider::SliderSingleStepAdd);
            repaintNow(window);
        }
        if (window.editor().currentPoint() < largest.pointCount - 2) {
            state.SkipWithError("the scroll bar did not move the browser");
        }
    });
    add("gui_scroll_step/largest/floor", [&](benchmark::State& state) {
        const auto controls = window.findChildren<QWidget*>();
        Editor editor;
        if (editor.open(largest.path).status != OpenStatus::Opened) {
            fail("cannot open " + largest.path.string());
        }
        for (auto _ : state) {
            auto view = editor.showPoint(largest.pointCount);
            benchmark::DoNotOptimize(view);
            repaintEverything(window, controls);
        }
    });

    // The map: building its data (the drawing and the checker's faults) is judged by
    // reading and decoding the file; painting one full view by one drawLines and one
    // drawPoints call over the same segments and points into an image of the same size.
    add("map_build/largest", [&](benchmark::State& state) {
        for (auto _ : state) {
            auto map = loadMapData(largest.path);
            benchmark::DoNotOptimize(map);
        }
    });
    add("map_build/largest/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            auto bytes = readWholeFile(largest.path);
            auto image = parseWaypointImage(*bytes);
            benchmark::DoNotOptimize(image);
        }
    });
    const MapData map = *loadMapData(largest.path);
    QImage canvas(900, 640, QImage::Format_ARGB32_Premultiplied);
    const auto& b = map.bounds;
    const MapViewport fitAll{QPointF((double(b.minX) + b.maxX) / 2, (double(b.minZ) + b.maxZ) / 2),
                             std::min(canvas.width() / ((double(b.maxX) - b.minX) * 1.1),
                                      canvas.height() / ((double(b.maxZ) - b.minZ) * 1.1))};
    add("map_paint/largest", [&](benchmark::State& state) {
        for (auto _ : state) {
            QPainter painter(&canvas);
            paintMap(painter, canvas.size(), map, fitAll, {});
        }
    });
    add("map_paint/largest/floor", [&](benchmark::State& state) {
        QList<QLineF> lines;
        QList<QPointF> points;
        for (const auto& segment : map.segments) {
            const auto& p = map.points[static_cast<std::size_t>(segment.from)];
            const auto& q = map.points[static_cast<std::size_t>(segment.to)];
            lines.append(QLineF(fitAll.toScreen(p.x, p.z, canvas.size()),
                                fitAll.toScreen(q.x, q.z, canvas.size())));
        }
        for (const auto& p : map.points) {
            points.append(fitAll.toScreen(p.x, p.z, canvas.size()));
        }
        for (auto _ : state) {
            QPainter painter(&canvas);
            painter.fillRect(canvas.rect(), Qt::white);
            painter.setPen(QPen(Qt::gray, 1));
            painter.drawLines(lines);
            painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::SquareCap));
            painter.drawPoints(points.constData(), static_cast<int>(points.size()));
        }
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
