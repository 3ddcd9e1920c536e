// A point with more links than the grid's 16 rows: the note under the grid, and Edit >
// Delete link…, which lists every link and deletes the one chosen.

#include "support/window_fixtures.h"
#include "waypoint/structural_edits.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

constexpr int manyLinks = 20;

/// Point 0 has 20 links, to points 1 to 20 at distances 1.5 to 20.5; point 1 has one.
Bytes twentyLinks() {
    std::vector<FixturePoint> points{{point(0), {}}};
    for (int k = 1; k <= manyLinks; ++k) {
        points[0].links.push_back({static_cast<std::int16_t>(k), 1, float(k) + 0.5f});
        points.push_back({point(float(k)), {}});
    }
    points[1].links.push_back({0, 1, 1.5f});
    return buildFile(points);
}

struct Session {
    WindowFixture f;
    std::filesystem::path path;
    Bytes original = twentyLinks();

    Session() {
        path = f.files.write("check.bin", original);
        f.window.show();
        f.open(path);
    }
    QLabel* note() const { return f.get<QLabel>("moreLinksNote"); }
    QDialog* linkList() const { return f.window.findChild<QDialog*>("linkListDialog"); }
};

} // namespace

class LinkListTest : public QObject {
    Q_OBJECT
  private slots:
    void noteSaysHowManyLinksTheGridShows_data();
    void noteSaysHowManyLinksTheGridShows();
    void noteLiesInFreeSpace();
    void deleteLinkListsEveryLinkAndDeletesTheChosenOne();
    void cancelDeletesNothing();
};

void LinkListTest::noteSaysHowManyLinksTheGridShows_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << 'e' << "16 of 20 links shown";
    QTest::newRow("Russian") << 'r' << "Показаны 16 из 20 связей";
    QTest::newRow("French") << 'f' << "16 liens affichés sur 20";
}

void LinkListTest::noteSaysHowManyLinksTheGridShows() {
    QFETCH(char, code);
    QFETCH(QString, text);
    Session s;
    clickOption(s.f.window, QLatin1String(languageOption(code)));
    QVERIFY(s.note()->isVisible());
    QCOMPARE(s.note()->text(), text);
    // The grid shows rows 1 to 16, as ever.
    QCOMPARE(s.f.get<QPushButton>(rowName("Command5", 15))->text(), QStringLiteral("16"));
    // A point with no more links than rows has no note; back on point 0 it returns.
    s.f.window.browseTo(1);
    QVERIFY(!s.note()->isVisible());
    s.f.window.browseTo(0);
    QCOMPARE(s.note()->text(), text);
}

void LinkListTest::noteLiesInFreeSpace() {
    Session s;
    QLabel* note = s.note();
    QVERIFY(note->isVisible());
    QWidget* client = s.f.window.centralWidget();
    const QRect placed(note->mapTo(client, QPoint(0, 0)), note->size());
    // Under the grid: below its last row, within its columns.
    QWidget* lastRow = s.f.get<QWidget>(rowName("Text8", 15));
    QVERIFY(placed.top() >= lastRow->mapTo(client, QPoint(0, lastRow->height())).y());
    const QWidget* grid = s.f.get<QWidget>("Frame4");
    QVERIFY(placed.left() >= grid->x() && placed.right() <= grid->geometry().right());
    // Over no control but the frames, and its text fits it.
    for (QWidget* other : client->findChildren<QWidget*>()) {
        if (other == note || other->objectName().startsWith(QLatin1String("Frame")) ||
            !other->isVisible()) {
            continue;
        }
        const QRect at(other->mapTo(client, QPoint(0, 0)), other->size());
        QVERIFY2(!at.intersects(placed), qPrintable(other->objectName()));
    }
    for (const char code : {'r', 'e', 'f'}) {
        clickOption(s.f.window, QLatin1String(languageOption(code)));
        const QRect needed = note->fontMetrics().boundingRect(
            note->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, note->text());
        QVERIFY2(note->contentsRect().contains(needed), qPrintable(note->text()));
    }
}

void LinkListTest::deleteLinkListsEveryLinkAndDeletesTheChosenOne() {
    Session s;
    auto* item = s.f.get<QAction>("deleteLinks");
    QVERIFY(item->isEnabled());
    item->trigger();
    QDialog* dialog = s.linkList();
    QVERIFY(dialog && dialog->isVisible());
    auto* list = child<QListWidget>(*dialog, "linkList");
    QCOMPARE(list->count(), manyLinks);
    QCOMPARE(list->item(0)->text(), QStringLiteral("1: to point 1, distance 1.5"));
    QCOMPARE(list->item(17)->text(), QStringLiteral("18: to point 18, distance 18.5"));
    list->setCurrentRow(17);
    QTest::mouseClick(child<QPushButton>(*dialog, "linkListOk"), Qt::LeftButton);
    QTRY_VERIFY(!s.linkList());

    // The bytes of Delete link on row 18, past the grid.
    auto expected = deleteLinkRow(s.original, manyLinks + 1, 0, 17);
    QVERIFY(expected.ok());
    QVERIFY(readBytes(s.path) == expected->image);
    QCOMPARE(s.f.get<QLabel>("Label8(0)")->text(), QStringLiteral("0"));
    QCOMPARE(s.note()->text(), QStringLiteral("16 of 19 links shown"));
    // One step of the history takes it back.
    s.f.get<QAction>("undo")->trigger();
    QVERIFY(readBytes(s.path) == s.original);
    QVERIFY(!s.f.get<QAction>("undo")->isEnabled());
    QCOMPARE(s.note()->text(), QStringLiteral("16 of 20 links shown"));

    // A point without links has nothing to list.
    s.f.open(s.f.files.write("bare.bin", buildFile({{point(0), {}}, {point(1), {}}})));
    QVERIFY(!item->isEnabled());
    QVERIFY(!s.note()->isVisible());
}

void LinkListTest::cancelDeletesNothing() {
    Session s;
    s.f.window.browseTo(1);
    s.f.get<QAction>("deleteLinks")->trigger();
    QDialog* dialog = s.linkList();
    QVERIFY(dialog);
    QCOMPARE(child<QListWidget>(*dialog, "linkList")->count(), 1);
    QTest::mouseClick(child<QPushButton>(*dialog, "linkListCancel"), Qt::LeftButton);
    QTRY_VERIFY(!s.linkList());
    QVERIFY(readBytes(s.path) == s.original);
}

QTEST_MAIN(LinkListTest)
#include "link_list.moc"
