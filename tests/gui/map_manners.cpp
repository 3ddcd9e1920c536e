// The map window's manners: where it opens beside the main window, the count of the
// faults pane and its shrinking when there is nothing to list.

#include "map/faults_pane.h"
#include "map/map_window.h"
#include "support/checked_files.h"
#include "support/window_fixtures.h"
#include "window/map_placement.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

/// Point 0 links to point 5, which is no point (an error); point 2 has no link at all (a
/// warning).
Bytes faultyFile() {
    return checkedFile(
        {{point(0), {{5, 1, 1}, {1, 1, 1}}}, {point(1), {{0, 1, 1}}}, {point(9, 0, 9), {}}});
}

} // namespace

class MapManners : public QObject {
    Q_OBJECT
  private slots:
    void opensBesideTheMainWindow_data();
    void opensBesideTheMainWindow();
    void faultsPaneCountsItsFindings_data();
    void faultsPaneCountsItsFindings();
    void faultsPaneShrinksWithNothingToList();
};

void MapManners::opensBesideTheMainWindow_data() {
    QTest::addColumn<QRect>("screen"); // its free area
    QTest::addColumn<QRect>("main");   // the main window's frame
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QRect>("map"); // the map's frame
    // The main window's frame is 645 x 520; Add's boxes and options lie at its left,
    // 410 wide, from 320 to 480 below its top.
    const QSize main(645, 520);
    const QSize least = smallestMapBeside;
    QTest::newRow("room on the right") << QRect(0, 0, 1920, 1080) << QRect(QPoint(0, 0), main)
                                       << least << QRect(645, 0, 1275, 1080);
    QTest::newRow("room on the left") << QRect(0, 0, 1920, 1080) << QRect(QPoint(1275, 0), main)
                                      << least << QRect(0, 0, 1275, 1080);
    QTest::newRow("the larger side") << QRect(0, 0, 1920, 1080) << QRect(QPoint(500, 280), main)
                                     << least << QRect(1145, 0, 775, 1080);
    QTest::newRow("room below only") << QRect(0, 0, 1000, 1000) << QRect(QPoint(200, 0), main)
                                     << least << QRect(0, 520, 1000, 480);
    QTest::newRow("a panel above the free area")
        << QRect(0, 40, 1920, 1040) << QRect(QPoint(100, 40), main) << least
        << QRect(745, 40, 1175, 1040);
    // Too little room beside it: over the main window's right part, past Add.
    QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768) << QRect(QPoint(0, 0), main) << least
                                << QRect(410, 0, 614, 768);
    QTest::newRow("centred on 1366 x 768")
        << QRect(0, 0, 1366, 768) << QRect(QPoint(360, 124), main) << least
        << QRect(770, 0, 596, 768);
    // A map that needs more than the room beside it goes where it fits.
    QTest::newRow("a wide map") << QRect(0, 0, 1920, 1080) << QRect(QPoint(500, 0), main)
                                << QSize(800, 400) << QRect(0, 520, 1920, 560);
    // A screen too small for both: the smallest map, over Add if it must be.
    QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << QRect(QPoint(0, 0), main) << least
                               << QRect(320, 0, 480, 600);
}

void MapManners::opensBesideTheMainWindow() {
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QSize, smallest);
    QFETCH(QRect, map);
    const QRect add(main.left(), main.top() + 320, 410, 160);
    QCOMPARE(mapFramePlacement(screen, main, add, smallest), map);
}

void MapManners::faultsPaneCountsItsFindings_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("count");
    QTest::newRow("English") << 'e' << "2 findings, 1 error";
    QTest::newRow("Russian") << 'r' << "2 находки, 1 ошибка";
    QTest::newRow("French") << 'f' << "2 constats, 1 erreur";
}

void MapManners::faultsPaneCountsItsFindings() {
    QFETCH(char, code);
    QFETCH(QString, count);
    TempFolder folder;
    MapWindow map;
    map.setLanguage(code);
    map.loadFile(folder.write("check.bin", faultyFile()));
    map.show();
    auto* shown = map.findChild<QLabel*>("mapFindingsCount");
    QCOMPARE(shown->text(), count);
    QVERIFY(shown->isVisible());
    QCOMPARE(map.findChild<QListWidget*>("mapFindings")->count(), 2);
}

void MapManners::faultsPaneShrinksWithNothingToList() {
    TempFolder folder;
    MapWindow map;
    map.resize(900, 600);
    map.loadFile(folder.write("faulty.bin", faultyFile()));
    map.show();
    auto* list = map.findChild<QListWidget*>("mapFindings");
    const int canvasWithFindings = map.canvas()->width();
    QCOMPARE(list->width(), 300);
    map.loadFile(folder.write("sound.bin", checkedFile(soundPair())));
    QTRY_COMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("No faults found"));
    QTRY_VERIFY(map.canvas()->width() > canvasWithFindings + 100);
    // One line high, as wide as its text; nothing to fix, no count.
    QVERIFY(list->height() < 3 * list->sizeHintForRow(0));
    QVERIFY(list->width() >= list->fontMetrics().horizontalAdvance(list->item(0)->text()));
    for (const char* name : {"mapFix", "mapFixAll", "mapKinds", "mapFindingsCount"}) {
        QVERIFY2(!map.findChild<QWidget*>(name)->isVisible(), name);
    }
    // A file with faults again: the full list.
    map.loadFile(folder.write("faulty again.bin", faultyFile()));
    QTRY_COMPARE(list->width(), 300);
    QVERIFY(map.findChild<QWidget*>("mapFix")->isVisible());
}

QTEST_MAIN(MapManners)
#include "map_manners.moc"
