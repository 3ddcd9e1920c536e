// The window's part of browsing: one step of the scroll bar on the last point of the
// largest file, the controls filled and repainted. Judged by the least the step must
// do: one read of the point table (which showing a point takes), then the same
// controls filled with the same texts and repainted, found by watching a real step.
// The step runs on whatever platform Qt is given (offscreen, or an X server) and is
// named after it, as are the map's rows with the map open (map_bench.h); the map's
// data and full paint draw into an image and run offscreen only.

#include "bench/bench_support.h"
#include "bench/gui_step.h"
#include "bench/map_bench.h"
#include "map/map_painter.h"
#include "waypoint/checker.h"
#include "waypoint/file_access.h"
#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

namespace trovela::bench {
namespace {

/// What a step from the last point changes: watched once, stepped back, and checked
/// to paint exactly what the step paints when the controls are set from outside.
std::vector<Change> watchOneStep(QWidget& window, QScrollBar& bar) {
    showLastPoint(bar);
    const Snapshot onLast = snapshotOf(window);
    std::set<QWidget*> stepPainted;
    {
        PaintRecorder recorder;
        step(bar);
        stepPainted = recorder.painted();
    }
    const auto changes = changesBetween(onLast, snapshotOf(window));
    step(bar);
    if (changes.empty() || snapshotOf(window) != onLast) {
        fail("a step and a step back do not return the window to the last point");
    }
    std::set<QWidget*> floorPainted;
    {
        PaintRecorder recorder;
        applyChanges(changes, true);
        paintPending();
        floorPainted = recorder.painted();
    }
    applyChanges(changes, false);
    paintPending();
    if (stepPainted != floorPainted) {
        fail(("the floor paints other controls than the step; only the step: " +
              onlyIn(stepPainted, floorPainted).join(", ") +
              "; only the floor: " + onlyIn(floorPainted, stepPainted).join(", "))
                 .toStdString());
    }
    return changes;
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
    const std::string platform = QGuiApplication::platformName().toStdString();
    MainWindow window(data); // lang.ini lives beside the files
    window.setCheckBinChooser([&](const std::filesystem::path&) { return largest.path; });
    window.show();
    waitUntilShown(window);
    controlOf<QAction>(window, "open1")->trigger();
    QScrollBar& bar = *controlOf<QScrollBar>(window, "VScroll1");
    const QLabel& index = *controlOf<QLabel>(window, "Label8(0)");
    if (bar.maximum() != largest.pointCount) {
        fail("the window did not open " + largest.path.string());
    }
    const std::vector<Change> changes = watchOneStep(window, bar);

    add("gui_scroll_step/" + platform, [&](benchmark::State& state) {
        showLastPoint(bar);
        for (auto _ : state) {
            step(bar);
        }
        // The index shown is 0-based, the scroll bar's position 1-based.
        if (bar.value() < bar.maximum() - 1 || index.text() != QString::number(bar.value() - 1)) {
            state.SkipWithError("the scroll bar did not move the browser");
        }
    });
    add("gui_scroll_step/" + platform + "/floor", [&](benchmark::State& state) {
        showLastPoint(bar);
        FloorBuffer table(pointOffset(0), layout::pointRecordSize * largest.pointCount);
        bool onLast = true;
        for (auto _ : state) {
            readOnce(largest.path, pointOffset(0), table.bytes());
            applyChanges(changes, onLast);
            onLast = !onLast;
            paintPending();
        }
        if (!onLast) {
            applyChanges(changes, false);
            paintPending();
        }
    });

    // The map: building its data (the drawing and the checker's findings, which it
    // lists) is judged by what trovela-cli check does in the process: reading, decoding
    // and checking the file; painting one full view by one drawLines and one drawPoints
    // call over the same segments and points into an image of the same size.
    add("map_build/largest", [&](benchmark::State& state) {
        for (auto _ : state) {
            auto map = loadMapData(largest.path);
            benchmark::DoNotOptimize(map);
        }
    });
    add("map_build/largest/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            auto bytes = readWholeFile(largest.path);
            auto findings = checkWaypointImage(parseWaypointImage(*bytes));
            benchmark::DoNotOptimize(findings);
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
    const MapOpenBenchmarks mapOpen(window, bar, platform, data / "largest-add.bin");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
