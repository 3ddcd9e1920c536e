// The map's list of faults as the user works it: Fix on the finding selected (button and
// menu), Fix all of its kind, each one undo step; a kind hidden and shown again; a
// finding without a fix that says so; the cut of the file's end asked about first; the
// open slot of a route being built never listed.

#include "map/map_window.h"
#include "support/checked_files.h"
#include "support/message_boxes.h"
#include "support/window_fixtures.h"
#include "waypoint/fixes.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace trovela;
using namespace trovela::test;

namespace {

MapWindow* openMap(WindowFixture& f) {
    f.get<QAction>("mapItem")->trigger();
    return f.window.findChild<MapWindow*>("mapWindow");
}

QListWidget* faultsOf(MapWindow* map) {
    return map->findChild<QListWidget*>("mapFindings");
}

/// Selects the first item whose text contains part.
bool select(QListWidget* list, const QString& part) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().contains(part)) {
            list->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

QStringList lines(QListWidget* list) {
    QStringList all;
    for (int i = 0; i < list->count(); ++i) {
        all << list->item(i)->text();
    }
    return all;
}

/// Two links to themselves, a distance off, and three bytes after the last link.
Bytes faultyFile() {
    Bytes bytes = checkedFile({{point(0), {{1, 1, 5}, {0, 1, 0}}},
                               {point(3, 4, 0), {{0, 1, 7}, {1, 1, 0}}}});
    bytes.insert(bytes.end(), {1, 2, 3});
    return bytes;
}

} // namespace

class MapFaultsTest : public QObject {
    Q_OBJECT

  private slots:
    void fixOneThenAllOfAKindEachOneUndoStep() {
        WindowFixture f;
        const Bytes original = faultyFile();
        const auto path = f.files.write("check.bin", original);
        f.open(path);
        MapWindow* map = openMap(f);
        QListWidget* list = faultsOf(map);
        auto* fix = map->findChild<QPushButton*>("mapFix");
        auto* fixAll = map->findChild<QPushButton*>("mapFixAll");
        QVERIFY(!fix->isEnabled());

        QVERIFY(select(list, "point 1 link 0: distance 7"));
        QVERIFY(fix->isEnabled());
        QTest::mouseClick(fix, Qt::LeftButton);
        const Bytes distanceFixed = readBytes(path);
        QCOMPARE(decodeFile(distanceFixed)[1].links[0].distance, 5.0f);
        // The list is read again, in the background, without the finding fixed.
        QTRY_VERIFY(map->isUpToDate());
        QVERIFY(!lines(list).join('\n').contains("distance 7"));

        QVERIFY(select(list, "target 0 is the point itself"));
        QTest::mouseClick(fixAll, Qt::LeftButton);
        QTRY_VERIFY(map->isUpToDate());
        QVERIFY(!lines(list).join('\n').contains("is the point itself"));
        Bytes expected = checkedFile({{point(0), {{1, 1, 5}}}, {point(3, 4, 0), {{0, 1, 5}}}});
        expected.insert(expected.end(), {1, 2, 3});
        QCOMPARE(readBytes(path), expected);

        // Each click was one step.
        f.get<QAction>("undo")->trigger();
        QCOMPARE(readBytes(path), distanceFixed);
        f.get<QAction>("undo")->trigger();
        QCOMPARE(readBytes(path), original);
    }

    void theMenuItemFixesToo() {
        WindowFixture f;
        const auto path = f.files.write("check.bin", faultyFile());
        f.open(path);
        QListWidget* list = faultsOf(openMap(f));
        QVERIFY(select(list, "point 0 link 1"));
        const QRect row = list->visualItemRect(list->currentItem());
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            menu->findChild<QAction*>("mapFixItem")->trigger();
            menu->close();
        });
        emit list->customContextMenuRequested(row.center());
        QCOMPARE(decodeFile(readBytes(path))[0].links.size(), std::size_t(1));
    }

    void aKindIsHiddenAndShownAgain() {
        WindowFixture f;
        f.open(f.files.write("check.bin", faultyFile()));
        MapWindow* map = openMap(f);
        QListWidget* list = faultsOf(map);
        const QStringList all = lines(list);
        QAction* selfLinks = map->findChild<QAction*>("mapKind-self-link");
        QVERIFY(selfLinks && selfLinks->isChecked());
        selfLinks->toggle();
        QCOMPARE(lines(list).size(), all.size() - 2);
        QVERIFY(!lines(list).join('\n').contains("is the point itself"));
        map->findChild<QAction*>("mapKind-self-link")->toggle();
        QCOMPARE(lines(list), all);
    }

    void aFindingWithoutAFixSaysSo() {
        WindowFixture f;
        auto points = soundPair();
        points.push_back({point(10), {}});
        f.open(f.files.write("check.bin", checkedFile(points)));
        MapWindow* map = openMap(f);
        QVERIFY(select(faultsOf(map), "no link leaves it"));
        auto* fix = map->findChild<QPushButton*>("mapFix");
        QVERIFY(!fix->isEnabled());
        QCOMPARE(fix->toolTip(), QStringLiteral("This finding has no fix"));
        QVERIFY(!map->findChild<QPushButton*>("mapFixAll")->isEnabled());
    }

    void theEndOfTheFileIsCutOnlyWhenTheUserSaysSo() {
        WindowFixture f;
        const Bytes original = faultyFile();
        const auto path = f.files.write("check.bin", original);
        f.open(path);
        MapWindow* map = openMap(f);
        QVERIFY(select(faultsOf(map), "bytes long"));
        // Fixed one at a time only: a linkCount one too low would make it cut a link.
        QVERIFY(!map->findChild<QPushButton*>("mapFixAll")->isEnabled());
        {
            MessageBoxCloser declined(MessageBoxCloser::RejectEveryModal);
            QTest::mouseClick(map->findChild<QPushButton*>("mapFix"), Qt::LeftButton);
            QCOMPARE(declined.seen().size(), std::size_t(1));
            QCOMPARE(declined.seen()[0].caption, QStringLiteral("Cut the end of the file"));
        }
        QCOMPARE(readBytes(path), original);
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::Yes)->click();
        });
        QTest::mouseClick(map->findChild<QPushButton*>("mapFix"), Qt::LeftButton);
        QCOMPARE(readBytes(path).size(), original.size() - 3);
    }

    void theOpenSlotOfARouteIsNotListed() {
        WindowFixture f;
        const auto path = f.files.write("check.bin", checkedFile(soundPair()));
        f.open(path);
        MapWindow* map = openMap(f);
        f.typeCoordinates("10", "0", "0");
        QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
        QTRY_VERIFY(map->isUpToDate());
        // The Start point's placeholder waits for the next step; a file seen without the
        // editor calls it a placeholder.
        QVERIFY(!lines(faultsOf(map)).join('\n').contains("placeholder"));
        const auto inFile = checkWaypointImage(parseWaypointImage(readBytes(path)));
        QVERIFY(std::any_of(inFile.begin(), inFile.end(), [](const Finding& x) {
            return x.kind == FindingKind::RoutePlaceholder;
        }));
    }
};

QTEST_MAIN(MapFaultsTest)
#include "map_faults.moc"
