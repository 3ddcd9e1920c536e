#include "bench/map_bench.h"

#include "bench/bench_support.h"
#include "bench/city_picture.h"
#include "bench/gui_step.h"
#include "map/map_filter.h"
#include "map/map_window.h"
#include "map/move_tool.h"
#include "waypoint/file_access.h"
#include "waypoint/waypoint_file.h"
#include "window/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace trovela::bench {

namespace {

/// Lets the map read and paint what it does in the background, and Qt paint it.
void settle(const MapWindow& map) {
    // Waits as the event loop waits, asleep until the map's work is delivered: a loop
    // that spins here would count its own polling as the map's CPU time.
    while (!map.isUpToDate()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    paintPending();
}

/// The window's map, open and painted while it lives; closed after.
class OpenMap {
  public:
    explicit OpenMap(QWidget& window) {
        controlOf<QAction>(window, "mapItem")->trigger();
        m_map = controlOf<MapWindow>(window, "mapWindow");
        // Below the main window, where an X server shows all of it.
        m_map->setGeometry(0, 520, 900, 480);
        waitUntilShown(*m_map);
        settle(*m_map);
    }
    ~OpenMap() {
        m_map->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paintPending();
    }
    OpenMap(const OpenMap&) = delete;
    OpenMap& operator=(const OpenMap&) = delete;
    MapWindow& map() const { return *m_map; }
    MapCanvas& canvas() const { return *m_map->canvas(); }

  private:
    MapWindow* m_map = nullptr;
};

/// CPU time of the whole process so far, every thread's, in seconds.
double processCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void send(QWidget& to, QEvent& event) {
    QApplication::sendEvent(&to, &event);
    paintPending();
}

/// A drag back and forth by 9 and 6 pixels a frame.
void panFrames(benchmark::State& state, MapCanvas& canvas) {
    const QPointF centre(canvas.width() / 2.0, canvas.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, canvas.mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, {});
    send(canvas, press);
    const int before = canvas.stripPaints();
    bool out = true;
    for (auto _ : state) {
        const QPointF to = centre + (out ? QPointF(9, 6) : QPointF(0, 0));
        QMouseEvent move(QEvent::MouseMove, to, canvas.mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        send(canvas, move);
        out = !out;
    }
    QMouseEvent release(QEvent::MouseButtonRelease, centre, canvas.mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, {});
    send(canvas, release);
    if (canvas.stripPaints() == before) {
        state.SkipWithError("the drag painted no strip");
    }
}

/// Wheel steps in and out at the centre.
void zoomFrames(benchmark::State& state, MapCanvas& canvas) {
    const QPointF centre(canvas.width() / 2.0, canvas.height() / 2.0);
    const int painted = canvas.networkPaints();
    bool in = true;
    for (auto _ : state) {
        QWheelEvent wheel(centre, canvas.mapToGlobal(centre), {}, {0, in ? 120 : -120},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        send(canvas, wheel);
        in = !in;
    }
    if (canvas.networkPaints() - painted > state.iterations() / 10) {
        state.SkipWithError("the zoom painted the network anew on its frames");
    }
}

/// The Move tool dragging the point drawn nearest the canvas's middle back and forth by
/// 9 and 6 pixels a frame: the point and its links drawn at the cursor, nothing written.
void moveDragFrames(benchmark::State& state, MapWindow& map) {
    MapCanvas& canvas = *map.canvas();
    map.setTool(MapWindow::Tool::Move);
    paintPending();
    const QSizeF size(canvas.size());
    const QPointF middle(size.width() / 2, size.height() / 2);
    const auto& points = canvas.data().points;
    std::optional<QPointF> grabbed;
    std::size_t k = 0;
    double nearest = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF at = canvas.viewport().toScreen(points[i].x, points[i].z, size);
        const double d = QLineF(at, middle).length();
        if (points[i].finite && (!grabbed || d < nearest)) {
            grabbed = at;
            nearest = d;
            k = i;
        }
    }
    if (!grabbed) {
        state.SkipWithError("the map draws no point");
        return;
    }
    // How much each frame draws: the point's links and the longest of them on the canvas.
    double links = 0, longest = 0;
    for (const MapSegment& segment : canvas.data().segments) {
        if (segment.from == static_cast<std::int32_t>(k) ||
            segment.to == static_cast<std::int32_t>(k)) {
            const MapPoint& other = points[static_cast<std::size_t>(
                segment.from == static_cast<std::int32_t>(k) ? segment.to : segment.from)];
            links += 1;
            longest = std::max(
                longest,
                QLineF(*grabbed, canvas.viewport().toScreen(other.x, other.z, size)).length());
        }
    }
    // Zoomed in about it until its longest link spans 200 pixels, as a modder places a
    // point: its links' lines cross a good part of the canvas on every frame.
    if (longest > 0 && longest < 200) {
        canvas.zoomAt(*grabbed, 200 / longest);
        paintPending();
        while (!canvas.networkSharp() || !map.isUpToDate()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        paintPending();
        longest = 200;
    }
    state.counters["links"] = links;
    state.counters["longest_px"] = longest;
    QMouseEvent press(QEvent::MouseButtonPress, *grabbed, canvas.mapToGlobal(*grabbed),
                      Qt::LeftButton, Qt::LeftButton, {});
    send(canvas, press);
    bool out = true;
    for (auto _ : state) {
        const QPointF to = *grabbed + (out ? QPointF(9, 6) : QPointF(0, 0));
        QMouseEvent move(QEvent::MouseMove, to, canvas.mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        send(canvas, move);
        out = !out;
    }
    bool painted = false;
    {
        // One more frame, watched: the canvas is painted on each.
        const PaintRecorder recorder;
        const QPointF to = *grabbed + QPointF(4, 12);
        QMouseEvent move(QEvent::MouseMove, to, canvas.mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        send(canvas, move);
        painted = recorder.painted().count(&canvas) > 0;
    }
    const bool dragged = dynamic_cast<MoveTool&>(canvas.tool()).dragged().has_value();
    // Esc puts the point back: the release that follows writes nothing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    send(canvas, escape);
    QMouseEvent release(QEvent::MouseButtonRelease, *grabbed, canvas.mapToGlobal(*grabbed),
                        Qt::LeftButton, Qt::NoButton, {});
    send(canvas, release);
    map.setTool(MapWindow::Tool::Browse);
    canvas.fitAll();
    settle(map);
    if (!dragged) {
        state.SkipWithError("the press took no point");
    } else if (!painted) {
        state.SkipWithError("the drag painted nothing");
    }
}

/// A picture of 16384 by 16384 pixels (1 GiB decoded) as a city seen from above:
/// blocks between streets. Made once and kept for every run that shows it.
std::shared_ptr<const MapPicture> largePicture() {
    static std::shared_ptr<const MapPicture> made = [] {
        QImage image = cityPicture(16384);
        if (image.isNull()) {
            fail("cannot hold a picture of 16384 by 16384 pixels");
        }
        return std::make_shared<const MapPicture>(std::move(image));
    }();
    return made;
}

/// The large picture under the canvas's network while it lives, spanning it.
class ShownPicture {
  public:
    explicit ShownPicture(MapCanvas& canvas) : m_canvas(canvas) {
        const auto picture = largePicture();
        const QSize size = picture->size();
        canvas.setBackground({picture,
                              spanningPlacement(size.width(), size.height(), canvas.data().bounds),
                              0.6, true});
        paintPending();
    }
    ~ShownPicture() {
        m_canvas.setBackground({});
        paintPending();
    }
    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;

  private:
    MapCanvas& m_canvas;
};

/// Writes bytes to path and flushes them, so that no dirty page is left for the flush
/// that Add does.
void writeFlushed(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 ||
        ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(file) != 0 || ::close(file) != 0) {
        fail("cannot write " + path.string());
    }
}

/// Add in a window of its own, on a fresh copy of the file each time: an N.P. point
/// (no route message) after the last point, from the click until the new point is
/// shown (and, with the map open, ringed on it).
void addOnce(benchmark::State& state, MainWindow& window, const std::filesystem::path& work,
             const std::vector<std::uint8_t>& bytes, const MapWindow* map, bool cpu = false) {
    auto& add = *controlOf<QAbstractButton>(window, "Command2");
    const auto& index = *controlOf<QLabel>(window, "Label8(0)");
    const std::int32_t newIndex = loadInt32(bytes.data() + layout::pointCountOffset);
    for (auto _ : state) {
        state.PauseTiming();
        writeFlushed(work, bytes);
        controlOf<QAction>(window, "open1")->trigger();
        if (map) {
            settle(*map);
        }
        paintPending();
        state.ResumeTiming();
        const double cpuBefore = processCpuSeconds();
        add.click();
        paintPending();
        if (cpu) {
            // What the whole process spends on the click, the map's work that follows
            // it in the background included.
            if (map) {
                settle(*map);
            }
            state.SetIterationTime(processCpuSeconds() - cpuBefore);
        }
        if (index.text() != QString::number(newIndex)) {
            state.SkipWithError(("Add did not show the new point: " + index.text() + " / " +
                                 QString::number(newIndex))
                                    .toStdString()
                                    .c_str());
            break;
        }
    }
}

/// A pedestrian Start on the ground of the map, from the click until the new point is
/// shown in the window: made by the Route tool's click at a place where no point lies,
/// or (with byButton) by pressing Add with the texts that click leaves in Add's boxes.
void routeStartOnce(benchmark::State& state, MainWindow& window, const std::filesystem::path& work,
                    const std::vector<std::uint8_t>& bytes, bool byButton) {
    const OpenMap open(window);
    MapCanvas& canvas = open.canvas();
    open.map().setTool(MapWindow::Tool::Route);
    QPointF ground(canvas.width() / 2.0, canvas.height() / 2.0);
    for (int step = 0; canvas.pointAt(ground) && step < 400; ++step) {
        ground += QPointF(step % 2 == 0 ? 7 : 0, step % 2 == 0 ? 0 : 5);
    }
    auto& add = *controlOf<QAbstractButton>(window, "Command2");
    const auto& count = *controlOf<QLabel>(window, "Label1(0)");
    const QString added = QString::number(loadInt32(bytes.data() + layout::pointCountOffset) + 1);
    auto& x = *controlOf<QLineEdit>(window, "Text10");
    auto& y = *controlOf<QLineEdit>(window, "Text11");
    auto& z = *controlOf<QLineEdit>(window, "Text12");
    const QStringList before{x.text(), y.text(), z.text()};
    controlOf<QRadioButton>(window, "Option5")->click();
    const auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, ground, canvas.mapToGlobal(ground),
                          Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, ground, canvas.mapToGlobal(ground),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(&canvas, &press);
        QApplication::sendEvent(&canvas, &release);
    };
    // The texts of the click, for Add's button.
    writeFlushed(work, bytes);
    controlOf<QAction>(window, "open1")->trigger();
    settle(open.map());
    click();
    const QStringList texts{x.text(), y.text(), z.text()};
    for (auto _ : state) {
        state.PauseTiming();
        writeFlushed(work, bytes);
        controlOf<QAction>(window, "open1")->trigger(); // the route back to Ready
        settle(open.map());
        if (byButton) {
            x.setText(texts[0]);
            y.setText(texts[1]);
            z.setText(texts[2]);
        }
        paintPending();
        state.ResumeTiming();
        if (byButton) {
            add.click();
        } else {
            click();
        }
        paintPending();
        if (count.text() != added) {
            state.SkipWithError("the click added no point");
            break;
        }
    }
    controlOf<QRadioButton>(window, "Option7")->click();
    x.setText(before[0]);
    y.setText(before[1]);
    z.setText(before[2]);
}

} // namespace

MapOpenBenchmarks::MapOpenBenchmarks(MainWindow& window, QScrollBar& bar,
                                     const std::string& platform,
                                     const std::filesystem::path& addFile) {
    add("map_open/scroll_step/" + platform, [&window, &bar](benchmark::State& state) {
        const OpenMap open(window);
        showLastPoint(bar);
        for (auto _ : state) {
            step(bar);
        }
        if (open.map().overlay().currentPoint != bar.value() - 1) {
            state.SkipWithError("the map does not ring the point on show");
        }
    });

    // A drag back and forth by 9 and 6 pixels a frame: each frame shifts the layer and
    // paints the two strips it uncovers.
    add("map_open/pan_frame/" + platform, [&window](benchmark::State& state) {
        const OpenMap open(window);
        panFrames(state, open.canvas());
    });
    // Wheel steps in and out at the centre, the layer shown scaled: the frames before
    // the network is painted anew.
    add("map_open/zoom_frame/" + platform, [&window](benchmark::State& state) {
        const OpenMap open(window);
        zoomFrames(state, open.canvas());
    });
    add("map_open/move_frame/" + platform, [&window](benchmark::State& state) {
        const OpenMap open(window);
        moveDragFrames(state, open.map());
    });
    // The same over a picture of 16384 by 16384 pixels under the network, spanning it,
    // its strips painted from the level of detail of the view's scale.
    add("map_picture/pan_frame/" + platform, [&window](benchmark::State& state) {
        const OpenMap open(window);
        const ShownPicture picture(open.canvas());
        panFrames(state, open.canvas());
    });
    add("map_picture/zoom_frame/" + platform, [&window](benchmark::State& state) {
        const OpenMap open(window);
        const ShownPicture picture(open.canvas());
        zoomFrames(state, open.canvas());
    });

    // Ctrl+M on the largest file, until the map is shown with its network painted;
    // beside the floor of reading its data and painting it once at the canvas's size.
    auto canvasSize = std::make_shared<QSize>(900, 480);
    add("map_open/open/" + platform, [&window, canvasSize](benchmark::State& state) {
        for (auto _ : state) {
            controlOf<QAction>(window, "mapItem")->trigger();
            auto* map = controlOf<MapWindow>(window, "mapWindow");
            while (!map->isVisible() || !map->canvas()->networkSharp() || !map->isUpToDate()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            paintPending();
            state.PauseTiming();
            *canvasSize = map->canvas()->size();
            map->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            paintPending();
            state.ResumeTiming();
        }
    });
    add("map_open/open/" + platform + "/floor",
        [path = window.editor().documentPath(), canvasSize](benchmark::State& state) {
            for (auto _ : state) {
                auto data = loadMapData(path);
                if (!data) {
                    fail("cannot build the map of " + path.string());
                }
                auto shared = std::make_shared<const MapData>(std::move(*data));
                const auto view = fittedView(*shared, QSizeF(*canvasSize));
                auto layer = NetworkLayer::render(shared, view, *canvasSize, 1.0);
                benchmark::DoNotOptimize(layer);
            }
        });

    // Three wheel steps as a quick turn gives them, in and then out: from the last one
    // until the network is painted at its scale and shown.
    const auto sharp = [&window](benchmark::State& state) {
        const OpenMap open(window);
        MapCanvas& canvas = open.canvas();
        const QPointF centre(canvas.width() / 2.0, canvas.height() / 2.0);
        bool in = true;
        for (auto _ : state) {
            QWheelEvent wheel(centre, canvas.mapToGlobal(centre), {}, {0, in ? 120 : -120},
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            in = !in;
            QElapsedTimer clock;
            for (int step = 0; step < 3; ++step) {
                clock.start();
                send(canvas, wheel);
            }
            while (!canvas.networkSharp() || !open.map().isUpToDate()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            paintPending();
            state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        }
    };
    benchmark::RegisterBenchmark(("map_open/zoom_sharp/" + platform).c_str(), sharp)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastestRun);

    // The map as the legend can show it: a type hidden, coloured by height, unreached
    // points marked. Its pan and zoom frames are judged as the plain ones.
    const auto styled = [](MapCanvas& canvas) {
        MapShowOptions options;
        options.setHidden(categoriesIn(canvas.data()).back(), true);
        options.colourByHeight = true;
        options.marks = true;
        canvas.setShowOptions(options);
        paintPending();
    };
    add("map_open/styled_pan_frame/" + platform, [&window, styled](benchmark::State& state) {
        const OpenMap open(window);
        styled(open.canvas());
        panFrames(state, open.canvas());
    });
    add("map_open/styled_zoom_frame/" + platform, [&window, styled](benchmark::State& state) {
        const OpenMap open(window);
        styled(open.canvas());
        zoomFrames(state, open.canvas());
    });
    // The Select tool's rectangle over 10 000 points of the largest file: from the
    // release of the drag until the selection is drawn and counted beside the map.
    benchmark::RegisterBenchmark(
        ("map_open/select_frame/" + platform).c_str(),
        [&window](benchmark::State& state) {
            const OpenMap open(window);
            MapCanvas& canvas = open.canvas();
            open.map().setTool(MapWindow::Tool::Select);
            // Every point selected before each drag: the count by type beside the map
            // then keeps its lines, and the canvas its size, when the rectangle selects.
            const std::vector<std::int32_t> all = canvas.shownPoints();
            canvas.setSelection(all);
            paintPending();
            const QSize size = canvas.size();
            // A band across the canvas, as high as 10 000 points need.
            const double middle = canvas.height() / 2.0;
            auto band = [&](double half) {
                return QRectF(QPointF(1, middle - half), QPointF(canvas.width() - 1, middle + half));
            };
            double low = 0, high = middle;
            while (high - low > 0.5) {
                const double half = (low + high) / 2;
                (canvas.pointsIn(band(half)).size() < 10000 ? low : high) = half;
            }
            const QRectF rect = band(high);
            const auto mouse = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons held) {
                QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton, held, {});
                QApplication::sendEvent(&canvas, &event);
            };
            for (auto _ : state) {
                canvas.setSelection(all);
                paintPending();
                mouse(QEvent::MouseButtonPress, rect.topLeft(), Qt::LeftButton);
                mouse(QEvent::MouseMove, rect.bottomRight(), Qt::LeftButton);
                paintPending();
                QElapsedTimer clock;
                clock.start();
                mouse(QEvent::MouseButtonRelease, rect.bottomRight(), Qt::NoButton);
                paintPending();
                state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
            }
            if (canvas.selection().size() < 10000 || canvas.size() != size) {
                state.SkipWithError("the rectangle selected fewer than 10 000 points");
            }
            canvas.setSelection({});
        })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastestRun);

    m_addWindow = std::make_unique<MainWindow>(addFile.parent_path());
    const auto work = std::filesystem::path(addFile).replace_filename("gui-add-work.bin");
    auto bytes = readWholeFile(addFile);
    if (!bytes) {
        fail("cannot read " + addFile.string());
    }
    writeFlushed(work, *bytes);
    MainWindow& addWindow = *m_addWindow;
    addWindow.setCheckBinChooser([work](const std::filesystem::path&) { return work; });
    addWindow.move(640, 0); // beside the first window, covering none of it
    addWindow.show();
    waitUntilShown(addWindow);
    controlOf<QAction>(addWindow, "open1")->trigger();
    if (addWindow.editor().pointCount() < 2) {
        fail("the window did not open " + work.string());
    }
    controlOf<QRadioButton>(addWindow, "Option7")->click();
    controlOf<QLineEdit>(addWindow, "Text10")->setText("100000");
    controlOf<QLineEdit>(addWindow, "Text11")->setText("1");
    controlOf<QLineEdit>(addWindow, "Text12")->setText("0");
    paintPending();
    add("gui_add/" + platform, [&addWindow, work, bytes = *bytes](benchmark::State& state) {
        addOnce(state, addWindow, work, bytes, nullptr);
    });
    add("map_open/add/" + platform, [&addWindow, work, bytes = *bytes](benchmark::State& state) {
        const OpenMap open(addWindow);
        addOnce(state, addWindow, work, bytes, &open.map());
    });
    add("map_route/click/" + platform, [&addWindow, work, bytes = *bytes](benchmark::State& state) {
        routeStartOnce(state, addWindow, work, bytes, false);
    });
    add("map_route/add_button/" + platform,
        [&addWindow, work, bytes = *bytes](benchmark::State& state) {
            routeStartOnce(state, addWindow, work, bytes, true);
        });
    // The CPU time of one Add: alone, and with the map open until the map has followed it.
    benchmark::RegisterBenchmark(("gui_add_cpu/" + platform).c_str(),
                                 [&addWindow, work, bytes = *bytes](benchmark::State& state) {
                                     addOnce(state, addWindow, work, bytes, nullptr, true);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastestRun);
    benchmark::RegisterBenchmark(("map_open/add_cpu/" + platform).c_str(),
                                 [&addWindow, work, bytes = *bytes](benchmark::State& state) {
                                     const OpenMap open(addWindow);
                                     addOnce(state, addWindow, work, bytes, &open.map(), true);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastestRun);
}

MapOpenBenchmarks::~MapOpenBenchmarks() = default;

} // namespace trovela::bench
