// The map window: how it stays in step with the main window (the point on show, clicks,
// writes, the number-input dialog, closing), what it repaints for each, and the faults
// of the file, listed as trovela-cli check prints them.

#include "map/map_window.h"

#include "window/vvod.h"
#include "support/checked_files.h"
#include "support/map_findings.h"
#include "support/map_network.h"
#include "support/message_boxes.h"
#include "support/window_fixtures.h"
#include "waypoint/file_access.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>

using namespace trovela;
using namespace trovela::test;

namespace {

// Opens the map through the main window's own action and finds it by object name, so the result is
// null if no map window appeared. The map belongs to f.window and must not be deleted by the
// caller. A fixed size followed by fitAll() brings the whole network into the canvas, which the
// tests need when they turn a point's X and Z into a place to click.
MapWindow* openMap(WindowFixture& f) {
    f.get<QAction>("mapItem")->trigger();
    auto* map = f.window.findChild<MapWindow*>("mapWindow");
    if (map) {
        map->resize(640, 480);
        map->show();
        map->canvas()->fitAll();
    }
    return map;
}

/// The lines trovela-cli check prints for a file.
QStringList checkedByCli(const std::filesystem::path& file) {
    QProcess cli;
    // The path and its arguments go as separate strings with no shell between, so a folder name
    // with spaces needs no quoting.
    cli.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"),
              {"check", QString::fromStdString(file.string())});
    // This is false both when the program cannot be started and when 60 seconds run out. The line
    // returned then matches no expected finding, so the comparison in the test shows what
    // happened.
    if (!cli.waitForFinished(60000)) {
        return {"trovela-cli did not finish"};
    }
    // The output ends in a newline, which would leave an empty last piece. Skipping empty parts
    // gives "a\nb\n" as two lines and no output as an empty list, which
    // theListIsWhatTheCheckerPrints() takes to mean no findings.
    return QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

/// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a paint event and 0 for another kind. Returning false lets the
        // event go on to the widget, which must still paint itself for the other counters to mean
        // anything.
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// Qt Test runs these slots in order, and a slot ending in _data supplies the rows for the one of
// the same name. Each test builds its own window and files, so none depends on what an earlier one
// did to a document. The default QLocale and defaultReplaceOptions() are shared by the whole
// process, however; tests that change the locale put QLocale::c() back at their end.
class MapWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void mapFollowsTheBrowserAndMovesIt();
    void mapReadsTheFileAgainAfterAWrite();
    void openOfAFileWithoutPointsClearsTheMap_data();
    void openOfAFileWithoutPointsClearsTheMap();
    void mapTakesNoInputWhileTheDialogIsOpenAndClosesWithTheWindow();
    void faultsAreListedAndLeadToTheirPoint();
    void theListIsWhatTheCheckerPrints_data();
    void theListIsWhatTheCheckerPrints();
    void aStepRepaintsTheOverlayAloneAndAPanOnlyStrips();
    void theMapOpensFittedWithALegendThatHides();
    void aRightClickOnTheGroundFillsTheBoxesForAdd_data();
    void aRightClickOnTheGroundFillsTheBoxesForAdd();
    void aRightClickOnAPointShowsIt();
    void theRouteBeingBuiltIsDrawn();
    void theRouteIsGoneFromTheMapOnceItEnds_data();
    void theRouteIsGoneFromTheMapOnceItEnds();
    void theHoverNamesWhatIsUnderTheCursorInTheUsersFormat();
    void theMapTakesTheEditorsKeys_data();
    void theMapTakesTheEditorsKeys();
    void escTakesADragBack();
};

void MapWindowTest::mapFollowsTheBrowserAndMovesIt() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    QVERIFY(map);
    QCOMPARE(map->overlay().currentPoint, 0);
    f.window.browseTo(2);
    QCOMPARE(map->overlay().currentPoint, 2);

    // Clicking point 1 on the map puts it on show.
    const auto& p = map->data().points[1];
    // The map is seen from above: X and Z give the place on the screen, Y has no part in it. The
    // same point falls on another pixel when the canvas has another size, so the size is passed
    // along.
    const QPoint at = map->canvas()->viewport().toScreen(p.x, p.z, map->canvas()->size()).toPoint();
    QTest::mouseClick(map->canvas(), Qt::LeftButton, {}, at);
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("1"));
    QCOMPARE(map->overlay().currentPoint, 1);

    // The probe follows the boxes of Add and the proximity search: the cross where Add
    // puts a point, the square of the search's rounded values.
    f.get<QLineEdit>("Text10")->setText("12,5");
    // X is typed with a comma and Z is negative. The probe keeps 12.5 as typed, while the square
    // takes it rounded to 12.
    f.get<QLineEdit>("Text12")->setText("-4");
    QVERIFY(map->overlay().probe);
    QCOMPARE(map->overlay().probe->x(), 12.5);
    QVERIFY(map->overlay().square);
    QCOMPARE(map->overlay().square->x0, 12.0);
    QCOMPARE(map->overlay().square->range, 10);
    // A range of 0 takes away the square alone. The probe needs only the coordinates and stays.
    f.get<QLineEdit>("Text14")->setText("0");
    QVERIFY(!map->overlay().square);
    QVERIFY(map->overlay().probe);
}

void MapWindowTest::mapReadsTheFileAgainAfterAWrite() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    QCOMPARE(map->data().points.size(), std::size_t(3));
    f.typeCoordinates("50", "0", "0");
    f.get<QRadioButton>("Option7")->click(); // an N.P. point: no route message
    // Add puts the point right after the one on show. Point 0 is on show, so the new point gets
    // index 1 and the old points 1 and 2 become 2 and 3.
    QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
    // The main window shows the new point at once; the map follows when read.
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("1"));
    // The map reads the file later than the main window writes it. Waiting here keeps the next
    // line from counting the three points of the earlier reading.
    QTRY_VERIFY(map->isUpToDate());
    QCOMPARE(map->data().points.size(), std::size_t(4));
    QCOMPARE(map->overlay().currentPoint, 1);
}

void MapWindowTest::openOfAFileWithoutPointsClearsTheMap_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("no points") << 0;
    QTest::newRow("more than can be browsed") << 40000;
}

void MapWindowTest::openOfAFileWithoutPointsClearsTheMap() {
    QFETCH(int, count);
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    QCOMPARE(map->data().points.size(), std::size_t(3));
    // p refers into the map's data, which the second open replaces. The screen position is
    // therefore worked out now and kept as a plain value.
    const auto& p = map->data().points[1];
    const QPoint at = map->canvas()->viewport().toScreen(p.x, p.z, map->canvas()->size()).toPoint();
    // The point must be found here first; otherwise finding nothing at the same place later would
    // prove nothing.
    QCOMPARE(map->canvas()->pointAt(at), std::optional<std::int32_t>(1));

    Bytes unbrowsable = mapNetwork();
    // Only the count in the file changes; the bytes of the three points stay as they were. The map
    // must go by the refusal to open the file, not by points it could still read from it.
    storeInt32(unbrowsable.data() + layout::pointCountOffset, count);
    f.open(f.files.write("unbrowsable.bin", unbrowsable));
    QVERIFY(!f.window.editor().hasDocument());
    // Neither drawn nor named under the cursor, nor listed as faulty.
    QVERIFY(map->data().points.empty());
    QCOMPARE(map->canvas()->pointAt(at), std::nullopt);
    QCOMPARE(map->findChild<QListWidget*>("mapFindings")->count(), 0);
}

void MapWindowTest::mapTakesNoInputWhileTheDialogIsOpenAndClosesWithTheWindow() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    f.window.show();
    auto* map = openMap(f);
    QVERIFY(map->isEnabled());
    // The dialog does not hold up the test: the click returns with it open, and numberInput() then
    // gives access to it.
    QTest::mouseClick(f.get<QPushButton>("Command11(0)"), Qt::LeftButton);
    QVERIFY(f.window.numberInput());
    QVERIFY(!map->isEnabled());
    // The button is looked up inside the dialog, since the main window has a Command2 of its own,
    // the one that adds a point.
    QTest::mouseClick(child<QPushButton>(*f.window.numberInput(), "Command2"), Qt::LeftButton);
    QVERIFY(map->isEnabled());

    // Closing the main window may delete the map or just hide it. QPointer turns null on deletion,
    // so both outcomes can be tested without touching a dead object.
    QPointer<MapWindow> watched(map);
    f.window.close();
    QVERIFY(!watched || !watched->isVisible());
}

void MapWindowTest::faultsAreListedAndLeadToTheirPoint() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    auto* list = map->findChild<QListWidget*>("mapFindings");
    // mapNetwork() has points 0 to 2, and link 0 of point 2 leads to 7. That is its single fault,
    // and the one point in faultyPoints.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(),
             QStringLiteral("error point 2 link 0: target 7 is outside 0..2"));
    QCOMPARE(map->data().faultyPoints, std::vector<std::int32_t>{2});
    // Emitting the signal stands in for a click on the row, so the test does not depend on where
    // the list lays it out.
    emit list->itemClicked(list->item(0));
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("2"));
    // The list speaks the language chosen in the main window.
    QTest::mouseClick(f.get<QRadioButton>("Option10"), Qt::LeftButton, {}, QPoint(8, 6));
    QCOMPARE(list->item(0)->text(),
             QStringLiteral("erreur point 2 lien 0: la cible 7 est hors de 0..2"));
    // The click goes near the left edge because a radio button answers only on its indicator and
    // text, which the centre of a wide button can miss.
    QTest::mouseClick(f.get<QRadioButton>("Option9"), Qt::LeftButton, {}, QPoint(8, 6));
    QCOMPARE(list->item(0)->text(), QStringLiteral("ошибка точка 2 связь 0: цель 7 вне 0..2"));
}

void MapWindowTest::theListIsWhatTheCheckerPrints_data() {
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QStringList>("findings");
    // The expected lines are stored with each file, so the checker and the window are both held to
    // them and cannot agree on the same wrong answer.
    for (const auto& file : checkedFiles()) {
        QTest::newRow(file.name.c_str()) << file.bytes << file.findings;
    }
}

void MapWindowTest::theListIsWhatTheCheckerPrints() {
    QFETCH(Bytes, bytes);
    QFETCH(QStringList, findings);
    TempFolder folder;
    const auto file = folder.write("check.bin", bytes);
    // This map stands alone with no main window behind it, and loadFile() gives it the file
    // directly.
    MapWindow map;
    map.loadFile(file);
    const QStringList cli = checkedByCli(file);
    QCOMPARE(cli, findings);
    // With nothing to report the program prints no line at all, while the window says so in words.
    QCOMPARE(listed(map), cli.isEmpty() ? QStringList{"No faults found"} : cli);
    // Each finding leads to the point it names; one about the file to none.
    auto* list = map.findChild<QListWidget*>("mapFindings");
    // The loop counts findings rather than rows, so a file without faults has nothing to compare
    // here.
    for (int i = 0; i < int(map.data().findings.size()); ++i) {
        QCOMPARE(list->item(i)->data(Qt::UserRole).toInt(),
                 map.data().findings[std::size_t(i)].point);
    }
}

void MapWindowTest::aStepRepaintsTheOverlayAloneAndAPanOnlyStrips() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    // A window gets no paint events until it is exposed, and everything below counts paintings.
    QVERIFY(QTest::qWaitForWindowExposed(map));
    MapCanvas* canvas = map->canvas();
    QTRY_VERIFY(canvas->networkPaints() >= 1);
    // Opening and resizing may paint the network more than once, so later checks compare with this
    // count and not with 1.
    const int painted = canvas->networkPaints();
    PaintCounter paints(canvas);

    // Steps of the browser move the ring: the canvas repaints, the network does not.
    for (int index : {1, 2, 0}) {
        // The order 1, 2, 0 makes each step a real change from the point before it. Setting the
        // count back to 0 after each one makes the next wait depend on a new paint event. The last
        // step leaves point 0 on show, which the check after the drag relies on.
        f.window.browseTo(index);
        QTRY_VERIFY(paints.count > 0);
        paints.count = 0;
    }
    QCOMPARE(canvas->overlay().currentPoint, 0);
    f.get<QLineEdit>("Text10")->setText("50");
    f.get<QLineEdit>("Text12")->setText("20");
    QTRY_VERIFY(paints.count > 0);
    QCOMPARE(canvas->networkPaints(), painted);
    QCOMPARE(canvas->stripPaints(), 0);

    // A drag pans: the layer is shifted and only the strips it uncovers are painted.
    const QPoint from(200, 200);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    // A move changes no button, hence NoButton, but the left one is held down, which is what makes
    // it a drag. sendEvent() handles it before returning, so the release comes after the pan.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(15, -10)),
                     canvas->mapToGlobal(QPointF(from + QPoint(15, -10))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(15, -10));
    // The drag goes 15 pixels across and 10 up, so it uncovers one strip along a vertical edge and
    // one along a horizontal edge. A drag along one axis would uncover a single strip.
    QTRY_COMPARE(canvas->stripPaints(), 2);
    QCOMPARE(canvas->networkPaints(), painted);
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("0")); // a drag is no click

    // A zoom shows the layer scaled at once and paints it anew in the background; after
    // steps that come faster than the painting, it ends painted at the last one's scale.
    QVERIFY(canvas->networkSharp());
    // An angle of 120 is one notch of a common mouse wheel. The same event is sent three times for
    // three zoom steps.
    QWheelEvent wheel(QPointF(200, 200), canvas->mapToGlobal(QPointF(200, 200)), {}, {0, 120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    for (int step = 0; step < 3; ++step) {
        QApplication::sendEvent(canvas, &wheel);
        canvas->repaint(); // no event handled between: no painting can have come back
        QVERIFY(!canvas->networkSharp());
        QCOMPARE(canvas->networkPaints(), painted);
    }
    QTRY_VERIFY(canvas->networkSharp());
    QVERIFY(canvas->networkPaints() > painted);
    // Two leaves room for a painting begun at an earlier scale and one at the last. A painting for
    // each of the three steps would go over it.
    QVERIFY(canvas->networkPaints() <= painted + 2);
}

void MapWindowTest::theMapOpensFittedWithALegendThatHides() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    f.window.browseTo(2);
    // The action is triggered here without openMap(), whose own call of fitAll() would hide
    // whether the window fits the network by itself. Browsing to point 2 beforehand makes a view
    // centred on the point on show differ from the fitted one.
    f.get<QAction>("mapItem")->trigger();
    auto* map = f.window.findChild<MapWindow*>("mapWindow");
    QVERIFY(QTest::qWaitForWindowExposed(map));
    // Fitted to the whole network, not centred on the point on show.
    QCOMPARE(map->canvas()->viewport(), fittedView(map->data(), QSizeF(map->canvas()->size())));
    QCOMPARE(map->overlay().currentPoint, 2);
    auto* legend = map->findChild<QPushButton*>("mapLegend");
    QVERIFY(map->canvas()->legendShown());
    QTest::mouseClick(legend, Qt::LeftButton);
    QVERIFY(!map->canvas()->legendShown());
    QTest::mouseClick(legend, Qt::LeftButton);
    QVERIFY(map->canvas()->legendShown());
}

void MapWindowTest::aRightClickOnTheGroundFillsTheBoxesForAdd_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("boxes"); // Text10, Text11, Text12
    // X and Z under the cursor and the Y of the nearest point, in 9 characters at most.
    QTest::newRow("decimal point") << QLocale(QLocale::English, QLocale::UnitedStates)
                                   << QStringList{"123.45679", "-1234.568", "-45.25"};
    // Sign and separator count towards the 9 characters: 123.456789 has 10 and is rounded to
    // 123,45679, and -1234.5678 becomes -1234,568. No thousands separator is put in.
    QTest::newRow("decimal comma") << QLocale(QLocale::French, QLocale::France)
                                   << QStringList{"123,45679", "-1234,568", "-45,25"};
}

void MapWindowTest::aRightClickOnTheGroundFillsTheBoxesForAdd() {
    QFETCH(QLocale, locale);
    QFETCH(QStringList, boxes);
    // The locale is set before the window is built, so the window lives under it from the start.
    QLocale::setDefault(locale);
    WindowFixture f;
    f.open(f.files.write("check.bin", checkedFile({{point(0, 7.5f, 0), {}},
                                                   {point(100, -1234.5678f, -40), {}},
                                                   {point(300, 3, 100), {}}})));
    auto* map = openMap(f);
    MapCanvas* canvas = map->canvas();
    // The position is not rounded to a whole pixel as it is for clicks: that would shift the X
    // read back from it and change the digits expected in the boxes. The nearest point is the
    // second, about 24 units away, so its Y is the one filled in.
    const QPointF ground = canvas->viewport().toScreen(123.456789, -45.25, QSizeF(canvas->size()));
    QVERIFY(!canvas->pointAt(ground));
    // menuAt() hands over a menu that is never put on the screen; the test owns it and triggers
    // its action directly.
    std::unique_ptr<QMenu> menu(canvas->menuAt(ground));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Use these coordinates for Add"));
    menu->actions()[0]->trigger();
    QCOMPARE((QStringList{f.get<QLineEdit>("Text10")->text(), f.get<QLineEdit>("Text11")->text(),
                          f.get<QLineEdit>("Text12")->text()}),
             boxes);
    // The probe follows the boxes, as when they are typed.
    QVERIFY(map->overlay().probe);
    // The probe holds the value written in the box, 123.45679, and not the finer 123.456789 under
    // the cursor.
    QCOMPARE(map->overlay().probe->x(), 123.45679);
    QLocale::setDefault(QLocale::c());
}

void MapWindowTest::aRightClickOnAPointShowsIt() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    MapCanvas* canvas = map->canvas();
    const auto& p = map->data().points[2];
    std::unique_ptr<QMenu> menu(
        canvas->menuAt(canvas->viewport().toScreen(p.x, p.z, QSizeF(canvas->size()))));
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Show point 2"));
    menu->actions()[0]->trigger();
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("2"));
    // In the interface language.
    clickOption(f.window, languageOption('r'));
    // A new menu is built for the new language, and the screen position is worked out again in
    // case showing the point moved the view.
    menu.reset(canvas->menuAt(canvas->viewport().toScreen(p.x, p.z, QSizeF(canvas->size()))));
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Показать точку 2"));
    // The link runs from the point on show to the one under the cursor. The first menu put point 2
    // on show, so both ends are 2 here.
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Добавить связь из точки 2 в точку 2"));
}

void MapWindowTest::theRouteBeingBuiltIsDrawn() {
    defaultReplaceOptions().flush = false;
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    QVERIFY(!map->overlay().routeFrom);
    // A pedestrian point at the start of a route: the route is open from it.
    clickOption(f.window, "Option5");
    f.typeCoordinates("150", "0", "-30");
    QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
    QVERIFY(map->overlay().routeFrom);
    // The route's start is kept as X and Z; the height typed between them has no place in it.
    QCOMPARE(*map->overlay().routeFrom, QPointF(150, -30));
    // The dashed line follows the cursor.
    MapCanvas* canvas = map->canvas();
    // The cursor is kept in canvas pixels and not in map coordinates, so it reads back as the very
    // point moved to.
    QTest::mouseMove(canvas, QPoint(40, 50));
    QCOMPARE(map->overlay().cursor, std::optional<QPointF>(QPointF(40, 50)));
    // Another file has no route open.
    f.open(f.files.write("other.bin", mapNetwork()));
    // The second file has the same bytes as the first, so the route must end because a file was
    // opened and not because its contents differ.
    QVERIFY(!map->overlay().routeFrom);
}

// The ways a route can end that are tested below. The type is declared to Qt's meta-type system
// because test data travels from the rows to QFETCH inside it.
enum class RouteEnd { CancelledOpen, FailedOpen, OpenWithoutPoints, UndoOfTheStart, DeletedPoint };
Q_DECLARE_METATYPE(RouteEnd)

void MapWindowTest::theRouteIsGoneFromTheMapOnceItEnds_data() {
    QTest::addColumn<RouteEnd>("end");
    QTest::newRow("cancelled open") << RouteEnd::CancelledOpen;
    QTest::newRow("failed open") << RouteEnd::FailedOpen;
    QTest::newRow("open of a file with no points") << RouteEnd::OpenWithoutPoints;
    QTest::newRow("Undo of the Start") << RouteEnd::UndoOfTheStart;
    QTest::newRow("deletion of the route's point") << RouteEnd::DeletedPoint;
}

void MapWindowTest::theRouteIsGoneFromTheMapOnceItEnds() {
    QFETCH(RouteEnd, end);
    defaultReplaceOptions().flush = false;
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    clickOption(f.window, "Option5");
    f.typeCoordinates("150", "0", "-30");
    QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
    QVERIFY(map->overlay().routeFrom);
    // While a route is open Option1 is disabled. Checked here and again at the end, it shows that
    // the main window and the map agree on when the route is over.
    QVERIFY(!f.get<QRadioButton>("Option1")->isEnabled());

    // Built ahead of the switch, since C++ does not let a later case jump past an initialised
    // variable.
    Bytes empty = mapNetwork();
    storeInt32(empty.data() + layout::pointCountOffset, 0);
    switch (end) {
    case RouteEnd::CancelledOpen:
        f.cancelOpen();
        break;
    case RouteEnd::FailedOpen:
        // path() only names a file here and nothing is written to it, so the open fails. The
        // document keeps its 4 points, the 3 of the network and the Start, yet the route must be
        // over.
        f.open(f.files.path("missing.bin"));
        QCOMPARE(f.window.editor().pointCount(), 4); // the document stays
        break;
    case RouteEnd::OpenWithoutPoints:
        f.open(f.files.write("empty.bin", empty));
        break;
    case RouteEnd::UndoOfTheStart: {
        // The closer must exist before the action is triggered, because a modal message box would
        // otherwise hold the test up. The braces end its life with this case.
        const MessageBoxCloser ok; // the route's end is told
        f.get<QAction>("undo")->trigger();
        QCOMPARE(f.window.editor().pointCount(), 3);
        QCOMPARE(ok.seen().size(), std::size_t(1));
        break;
    }
    case RouteEnd::DeletedPoint: {
        // The new point is on show: deleted, with the user's yes.
        // Then the route's end is told.
        const MessageBoxCloser yes([] {
            auto* box = QApplication::activeModalWidget();
            // Only the question about the deletion has this button. For the message about the
            // route the search gives null and nothing is clicked here.
            if (auto* button = box->findChild<QPushButton*>("deletePointYes")) {
                button->click();
            }
        });
        f.get<QAction>("deletePoint")->trigger();
        QCOMPARE(f.window.editor().pointCount(), 3);
        // Two boxes are expected, the question and then the message. The second may come after the
        // trigger has returned, hence the wait.
        QTRY_COMPARE(yes.seen().size(), std::size_t(2));
        break;
    }
    }
    QVERIFY(f.get<QRadioButton>("Option1")->isEnabled());
    QVERIFY(!map->overlay().routeFrom);
}

void MapWindowTest::theHoverNamesWhatIsUnderTheCursorInTheUsersFormat() {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    WindowFixture f;
    f.open(f.files.write("check.bin",
                         checkedFile({{point(0, 0, 0), {}}, {point(100.5f, -2.25f, 40), {}}})));
    auto* map = openMap(f);
    // Two named positions at one place: one label is left out, both names show on hover.
    map->setMarkers({{"Bank", 100.5f, 40}, {"Bakery", 100.5f, 40}});
    const auto& placed = map->canvas()->placedMarkers();
    QCOMPARE(placed.size(), std::size_t(2));
    // The labels go by the order of the list: Bank comes first and keeps its label, Bakery at the
    // same spot loses it.
    QVERIFY(placed[0].labelShown && !placed[1].labelShown);
    // X 100.5 and Z 40 are the place of point 1 and of both markers, so one hover text has to name
    // all three, the point first.
    const QPointF at = map->canvas()->viewport().toScreen(100.5, 40, QSizeF(map->canvas()->size()));
    QCOMPARE(map->canvas()->hoverTextAt(at),
             QStringLiteral("point 1\nN.P. 0   Type 1\nX 100,5   Y -2,25   Z 40\nBank\nBakery"));
    QLocale::setDefault(QLocale::c());
}

void MapWindowTest::theMapTakesTheEditorsKeys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");    ///< the point on show afterwards
    QTest::addColumn<bool>("saveUndone"); ///< the Y save taken back
    // Point 1 is on show when the keys are pressed, so PageDown leads to 2 and PageUp to 0. Undo
    // and redo leave it at 1.
    QTest::newRow("PageDown") << "PgDown" << "2" << false;
    QTest::newRow("PageUp") << "PgUp" << "0" << false;
    QTest::newRow("Ctrl+Z") << "Ctrl+Z" << "1" << true;
    // In a key sequence the comma separates strokes pressed one after the other. Undo followed by
    // redo leaves the save in place, so the file ends as it was saved.
    QTest::newRow("Ctrl+Y after Ctrl+Z") << "Ctrl+Z, Ctrl+Y" << "1" << false;
    QTest::newRow("Ctrl+Shift+Z after Ctrl+Z") << "Ctrl+Z, Ctrl+Shift+Z" << "1" << false;
}

void MapWindowTest::theMapTakesTheEditorsKeys() {
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(bool, saveUndone);
    WindowFixture f;
    f.window.show();
    const auto path = f.files.write("check.bin", mapNetwork());
    f.open(path);
    f.window.browseTo(1);
    auto* y = f.get<QLineEdit>("Text3(0)");
    const Bytes original = readBytes(path);
    y->setText("7");
    QTest::mouseClick(f.get<QPushButton>("Command9"), Qt::LeftButton);
    const Bytes saved = readBytes(path);
    // Were the two equal, the comparison at the end could not tell a save taken back from one that
    // was kept.
    QVERIFY(saved != original);

    auto* map = openMap(f);
    map->activateWindow();
    // Shortcuts work only in the active window, and activation comes from the window system some
    // time after it is asked for.
    QVERIFY(QTest::qWaitForWindowActive(map));
    map->canvas()->setFocus();
    QTest::keySequence(map->canvas(), QKeySequence(keys, QKeySequence::PortableText));
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), shown);
    // The bytes are read from disk, so undo and redo must have reached the file and not just the
    // boxes of the window.
    QCOMPARE(readBytes(path), saveUndone ? original : saved);
}

void MapWindowTest::escTakesADragBack() {
    WindowFixture f;
    f.window.show();
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    auto* canvas = map->canvas();
    // A copy, not a reference, so the drag below cannot change it.
    const MapViewport before = canvas->viewport();
    const QPoint from(100, 100);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 130), canvas->mapToGlobal(QPointF(160, 130)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    // The drag must have moved the view, or getting the old centre back after Esc would show
    // nothing.
    QVERIFY(!(canvas->viewport() == before));
    QTest::keyClick(canvas, Qt::Key_Escape);
    QCOMPARE(canvas->viewport().centre, before.centre);
    // The release ends nothing: no point is put on show, the map stays put.
    const QString shown = f.get<QLabel>("Label8(0)")->text();
    // The button is still held when Esc is pressed, so its release arrives afterwards and must not
    // count as a click or finish the pan.
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(160, 130));
    QCOMPARE(canvas->viewport().centre, before.centre);
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), shown);
}

QTEST_MAIN(MapWindowTest)
#include "map_window.moc"
