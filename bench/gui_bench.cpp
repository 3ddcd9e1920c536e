// The window's part of browsing: one step of the scroll bar on the last point of the
// largest file, the widgets filled and the window repainted (offscreen). Judged by the
// core's show of that point plus one repaint of the whole unchanged window.

#include "bench/bench_support.h"
#include "browser/main_window.h"

#include <QAction>
#include <QApplication>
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
