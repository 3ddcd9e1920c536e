// The map window: how it stays in step with the main window (the point on show, clicks,
// writes, the number-input dialog, closing) and lists the faults of the file.

#include "map/map_window.h"

#include "browser/vvod.h"
#include "support/map_network.h"
#include "support/window_fixtures.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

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

} // namespace

class MapWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void mapFollowsTheBrowserAndMovesIt();
    void mapReadsTheFileAgainAfterAWrite();
    void openOfAFileWithoutPointsClearsTheMap_data();
    void openOfAFileWithoutPointsClearsTheMap();
    void mapTakesNoInputWhileTheDialogIsOpenAndClosesWithTheWindow();
    void faultsAreListedAndLeadToTheirPoint();
};

void MapWindowTest::mapFollowsTheBrowserAndMovesIt() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    QVERIFY(map);
    QCOMPARE(map->overlay().currentPoint, 0);
    f.window.moveBrowserTo(3);
    QCOMPARE(map->overlay().currentPoint, 2);

    // Clicking point 1 on the map puts it on show.
    const auto& p = map->data().points[1];
    const QPoint at = map->canvas()->viewport().toScreen(p.x, p.z, map->canvas()->size()).toPoint();
    QTest::mouseClick(map->canvas(), Qt::LeftButton, {}, at);
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("1"));
    QCOMPARE(map->overlay().currentPoint, 1);

    // The probe follows the boxes of Add and the proximity search.
    f.get<QLineEdit>("Text10")->setText("12,5");
    f.get<QLineEdit>("Text12")->setText("-4");
    QVERIFY(map->overlay().probe);
    QCOMPARE(map->overlay().probe->x(), 12.5);
    QCOMPARE(map->overlay().probeRange, 10.0);
}

void MapWindowTest::mapReadsTheFileAgainAfterAWrite() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    QCOMPARE(map->data().points.size(), std::size_t(3));
    f.typeCoordinates("50", "0", "0");
    f.get<QRadioButton>("Option7")->click(); // an N.P. point: no route message
    QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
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
    const auto& p = map->data().points[1];
    const QPoint at = map->canvas()->viewport().toScreen(p.x, p.z, map->canvas()->size()).toPoint();
    QCOMPARE(map->canvas()->pointAt(at), std::optional<std::int32_t>(1));

    Bytes unbrowsable = mapNetwork();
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
    QTest::mouseClick(f.get<QPushButton>("Command11(0)"), Qt::LeftButton);
    QVERIFY(f.window.numberInput());
    QVERIFY(!map->isEnabled());
    QTest::mouseClick(child<QPushButton>(*f.window.numberInput(), "Command2"), Qt::LeftButton);
    QVERIFY(map->isEnabled());

    QPointer<MapWindow> watched(map);
    f.window.close();
    QVERIFY(!watched || !watched->isVisible());
}

void MapWindowTest::faultsAreListedAndLeadToTheirPoint() {
    WindowFixture f;
    f.open(f.files.write("check.bin", mapNetwork()));
    auto* map = openMap(f);
    auto* list = map->findChild<QListWidget*>("mapFindings");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("point 2, link 0: link to a missing point"));
    QCOMPARE(map->overlay().faultyPoints, std::vector<std::int32_t>{2});
    emit list->itemClicked(list->item(0));
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("2"));
    // The list speaks the language chosen in the main window.
    QTest::mouseClick(f.get<QRadioButton>("Option10"), Qt::LeftButton, {}, QPoint(8, 6));
    QCOMPARE(list->item(0)->text(), QStringLiteral("point 2, lien 0: lien vers un point absent"));
}

QTEST_MAIN(MapWindowTest)
#include "map_window.moc"
