// How the map shows its network: the legend of the file's own types that folds away, its
// type filter (hidden points are neither drawn nor picked by browsing or selecting),
// colouring by height with its scale, the links of the point on show over the others,
// the marks of unreached points, and a route's open slot, which is no link.

#include "lang/map_view_texts.h"
#include "map/map_legend.h"
#include "map/map_window.h"
#include "support/map_session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <memory>

using namespace trovela;
using namespace trovela::test;

namespace {

const int pedestrians = typeCategory(1);
const int traffic = typeCategory(2);

/// The map of fiveLinkedPoints() (Y 0, 1.5, 3, 4.5, 6; 0 and 1 pedestrian, 2 to 4 AI
/// traffic), or of another file, with the legend's controls at hand.
struct Session : MapSession {
    using MapSession::MapSession;

    template <typename T> T* get(const QString& name) const {
        auto* found = map->findChild<T*>(name);
        if (!found) {
            qFatal("no %s in the map window", qPrintable(name));
        }
        return found;
    }
    QCheckBox* typeBox(int category) const {
        return get<QCheckBox>(QStringLiteral("mapLegendType%1").arg(category));
    }
    static void click(QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    QString shownInMainWindow() const { return f.get<QLabel>("Label8(0)")->text(); }
    QImage picture() const { return canvas->grab().toImage(); }
};

/// Whether a pixel of colour lies within radius of c.
bool colourNear(const QImage& image, const QPoint& c, const QColor& colour, int radius = 1) {
    for (int y = c.y() - radius; y <= c.y() + radius; ++y) {
        for (int x = c.x() - radius; x <= c.x() + radius; ++x) {
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

using Points = std::vector<std::int32_t>;

} // namespace

class MapViewTest : public QObject {
    Q_OBJECT
  private slots:
    void theLegendListsTheFilesTypesAndFolds() {
        Session s;
        MapLegend* legend = s.canvas->legend();
        QCOMPARE(legend->categories(), (std::vector<int>{pedestrians, traffic}));
        // Only the file's types have a box; each is named in the interface language.
        QCOMPARE(s.map->findChildren<QCheckBox*>(QRegularExpression("^mapLegendType")).size(), 2);
        QCOMPARE(s.typeBox(pedestrians)->text(), QStringLiteral("Pedestrian point (1)"));
        QCOMPARE(s.typeBox(traffic)->text(), QStringLiteral("Poin of right way (2)"));
        QVERIFY(s.typeBox(pedestrians)->isChecked());
        clickOption(s.f.window, languageOption('r'));
        QCOMPARE(s.typeBox(traffic)->text(),
                 QString::fromUtf8(typeSearchText(std::size_t(traffic), 'r')) + " (2)");
        QCOMPARE(s.get<QCheckBox>("mapMarks")->text(),
                 QString::fromUtf8(mapViewText(MapViewText::Marks, 'r')));
        clickOption(s.f.window, languageOption('f'));
        QCOMPARE(s.get<QComboBox>("mapColourBy")->itemText(1),
                 QStringLiteral("Couleur selon la hauteur (Y)"));
        QCOMPARE(s.typeBox(pedestrians)->text(),
                 QString::fromUtf8(typeSearchText(std::size_t(pedestrians), 'f')) + " (1)");

        // The title folds it to itself, and unfolds it again.
        auto* fold = s.get<QToolButton>("mapLegendFold");
        QWidget* body = s.get<QWidget>("mapLegendBody");
        const int unfolded = legend->height();
        QTest::mouseClick(fold, Qt::LeftButton);
        QVERIFY(legend->isFolded());
        QVERIFY(!body->isVisible());
        QVERIFY(legend->height() < unfolded / 2);
        // The next map window opens its legend folded too.
        s.map->close();
        QTRY_VERIFY(!s.f.window.findChild<MapWindow*>("mapWindow"));
        s.f.get<QAction>("mapItem")->trigger();
        s.map = s.f.window.findChild<MapWindow*>("mapWindow");
        s.canvas = s.map->canvas();
        QTRY_VERIFY(s.map->isVisible());
        legend = s.canvas->legend();
        QVERIFY(legend->isFolded());
        fold = s.get<QToolButton>("mapLegendFold");
        body = s.get<QWidget>("mapLegendBody");
        QVERIFY(!body->isVisible());
        QTest::mouseClick(fold, Qt::LeftButton);
        QVERIFY(!legend->isFolded());
        QVERIFY(body->isVisible());

        // Another file lists its own types.
        auto rails = point(0);
        rails.type = 4;
        s.f.open(s.f.files.write("other.bin", buildFile({{rails, {}}})));
        QTRY_COMPARE(legend->categories(), (std::vector<int>{typeCategory(4)}));
        QCOMPARE(s.map->findChildren<QCheckBox*>(QRegularExpression("^mapLegendType")).size(), 1);
    }

    void hiddenTypesAreNeitherDrawnNorPicked() {
        Session s;
        s.f.window.browseTo(0);
        s.map->setTool(MapWindow::Tool::Select);
        s.canvas->setSelection({1, 3});
        QImage before = s.picture();
        QVERIFY(colourNear(before, s.at(3), colourOf(traffic)));

        Session::click(s.typeBox(traffic));
        QVERIFY(s.canvas->showOptions().hides(traffic));
        // The hidden points leave the selection, and the picture with their links.
        QCOMPARE(s.canvas->selection(), (Points{1}));
        const QImage after = s.picture();
        for (int k : {2, 3, 4}) {
            QVERIFY2(!colourNear(after, s.at(k), colourOf(traffic), 2), qPrintable(QString::number(k)));
        }
        QVERIFY(colourNear(after, s.at(1), colourOf(pedestrians)));
        const QPoint between = (s.at(2) + s.at(3)) / 2; // the two-way link 2 <-> 3
        QCOMPARE(after.pixelColor(between), mapBackground());

        // Select: a click, a rectangle over everything and Ctrl+A find only the shown.
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(3));
        QVERIFY(s.canvas->selection().empty());
        QTest::mousePress(s.canvas, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseMove(s.canvas, QPoint(s.canvas->width() - 2, s.canvas->height() - 2));
        QTest::mouseRelease(s.canvas, Qt::LeftButton, {},
                            QPoint(s.canvas->width() - 2, s.canvas->height() - 2));
        QCOMPARE(s.canvas->selection(), (Points{0, 1}));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::keyClick(s.canvas, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(s.canvas->selection(), (Points{0, 1}));

        // Browse: no click, hover or right click finds a hidden point.
        s.map->setTool(MapWindow::Tool::Browse);
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(4));
        QCOMPARE(s.shownInMainWindow(), QStringLiteral("0"));
        QVERIFY(s.canvas->hoverTextAt(QPointF(s.at(4))).isEmpty());
        std::unique_ptr<QMenu> menu(s.canvas->menuAt(QPointF(s.at(4))));
        QVERIFY(!menu || !menu->actions().value(0) ||
                menu->actions()[0]->text() != QStringLiteral("Show"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(1));
        QCOMPARE(s.shownInMainWindow(), QStringLiteral("1"));

        // Nor do the Move and Link tools: a drag of a hidden point pans, a click on one
        // links nothing, and a Ctrl+click on a hidden link unlinks nothing.
        s.key(Qt::Key_M);
        QTest::mousePress(s.canvas, Qt::LeftButton, {}, s.at(4));
        QTest::mouseMove(s.canvas, s.at(4) + QPoint(30, 20));
        QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, s.at(4) + QPoint(30, 20));
        s.canvas->fitAll();
        s.key(Qt::Key_L);
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(0));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(3));
        QTest::mouseClick(s.canvas, Qt::LeftButton, Qt::ControlModifier, (s.at(2) + s.at(3)) / 2);
        QCOMPARE(s.bytes(), fiveLinkedPoints());
        s.key(Qt::Key_Escape);
        s.key(Qt::Key_B);

        // Shown again, they can be picked again.
        Session::click(s.typeBox(traffic));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(4));
        QCOMPARE(s.shownInMainWindow(), QStringLiteral("4"));
        QCOMPARE(readBytes(s.path), fiveLinkedPoints());
    }

    void colourByHeightShowsItsScale() {
        Session s;
        auto* colours = s.get<QComboBox>("mapColourBy");
        QWidget* scale = s.get<QWidget>("mapHeightScale");
        QVERIFY(!scale->isVisible());
        QTest::keyClick(colours, Qt::Key_Down);
        QVERIFY(s.canvas->showOptions().colourByHeight);
        QVERIFY(scale->isVisible());
        QCOMPARE(s.get<QLabel>("mapHeightLow")->text(), QStringLiteral("0"));
        QCOMPARE(s.get<QLabel>("mapHeightHigh")->text(), QStringLiteral("6"));
        // The lowest point takes the scale's first colour, the highest its last.
        const QImage picture = s.picture();
        QVERIFY(colourNear(picture, s.at(0), heightColour(0.5 / 32)));
        QVERIFY(colourNear(picture, s.at(4), heightColour(31.5 / 32)));
        QVERIFY(!colourNear(picture, s.at(4), colourOf(traffic)));
        // The scale spans the points shown.
        Session::click(s.typeBox(traffic));
        QCOMPARE(s.get<QLabel>("mapHeightHigh")->text(), QStringLiteral("1.5"));
        QVERIFY(colourNear(s.picture(), s.at(1), heightColour(31.5 / 32)));
        // In the user's number format.
        QLocale::setDefault(QLocale(QLocale::French));
        clickOption(s.f.window, languageOption('f'));
        Session::click(s.typeBox(traffic));
        Session::click(s.typeBox(traffic));
        QCOMPARE(s.get<QLabel>("mapHeightHigh")->text(), QStringLiteral("1,5"));
        QLocale::setDefault(QLocale::c());
        // Back to the types' colours.
        QTest::keyClick(colours, Qt::Key_Up);
        QVERIFY(!s.canvas->showOptions().colourByHeight);
        QVERIFY(!scale->isVisible());
        QVERIFY(colourNear(s.picture(), s.at(1), colourOf(pedestrians)));
    }

    void theLinksOfThePointOnShowLieOnTop() {
        Session s;
        s.f.window.browseTo(2);
        QTRY_COMPARE(s.map->overlay().currentPoint, 2);
        auto ends = [&] {
            std::vector<std::pair<int, int>> found;
            for (const std::int32_t k : s.map->overlay().currentLinks) {
                const MapSegment& segment = s.map->data().segments[std::size_t(k)];
                found.emplace_back(segment.from, segment.to);
            }
            std::sort(found.begin(), found.end());
            return found;
        };
        QCOMPARE(ends(), (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}}));
        const QColor highlight(20, 20, 120);
        const QImage picture = s.picture();
        QVERIFY(colourNear(picture, (s.at(1) + s.at(2)) / 2, highlight));
        QVERIFY(colourNear(picture, (s.at(2) + s.at(3)) / 2, highlight));
        QVERIFY(!colourNear(picture, (s.at(3) + s.at(4)) / 2, highlight, 2));
        // Another point on show takes them along.
        s.f.window.browseTo(4);
        QCOMPARE(ends(), (std::vector<std::pair<int, int>>{{3, 4}}));
        QVERIFY(!colourNear(s.picture(), (s.at(1) + s.at(2)) / 2, highlight, 2));
        // Links into hidden points are none.
        s.f.window.browseTo(1);
        Session::click(s.typeBox(traffic));
        QCOMPARE(ends(), (std::vector<std::pair<int, int>>{{0, 1}}));
    }

    void unreachedPointsAreMarkedWhenAsked() {
        // 0 -> 1 only; 2 has no links; 3 is an N.P. point.
        auto np = point(100, 0, 50);
        np.type = 16;
        Session s(buildFile(
            {{point(0), {{1, 1, 100}}}, {point(100), {}}, {point(50, 0, 80), {}}, {np, {}}}));
        auto* marks = s.get<QCheckBox>("mapMarks");
        QVERIFY(!s.canvas->style()->options.marks);
        const QColor unreached(200, 0, 200), unlinked(40, 40, 40);
        QVERIFY(!colourNear(s.picture(), s.at(0), unreached, 8));
        Session::click(marks);
        QVERIFY(s.canvas->showOptions().marks);
        using enum PointMark;
        QCOMPARE(s.canvas->style()->marks,
                 (std::vector<PointMark>{Unreached, None, Unlinked, None}));
        const QImage picture = s.picture();
        QVERIFY(colourNear(picture, s.at(0), unreached, 8));
        QVERIFY(colourNear(picture, s.at(2), unlinked, 6));
        QVERIFY(!colourNear(picture, s.at(1), unreached, 8));
        QVERIFY(!colourNear(picture, s.at(3), unlinked, 6));
        Session::click(marks);
        QVERIFY(!colourNear(s.picture(), s.at(0), unreached, 8));
    }

    void aRoutesOpenSlotIsNoLinkOfTheMap() {
        defaultReplaceOptions().flush = false;
        Session s;
        // Add puts its points after the point on show: found by their X.
        auto pointAtX = [&](float x) {
            const auto& points = s.map->data().points;
            const auto found = std::find_if(points.begin(), points.end(),
                                            [x](const MapPoint& p) { return p.x == x; });
            return found == points.end() ? -1 : int(found - points.begin());
        };
        auto linked = [&](int point) {
            std::vector<std::pair<int, int>> found;
            for (const MapSegment& segment : s.map->data().segments) {
                if (segment.from == point || segment.to == point) {
                    found.emplace_back(segment.from, segment.to);
                }
            }
            return found;
        };
        // A pedestrian Start, whose only slot (target 0) the next step fills.
        clickOption(s.f.window, "Option5");
        s.f.typeCoordinates("150", "0", "-30");
        QTest::mouseClick(s.f.get<QPushButton>("Command2"), Qt::LeftButton);
        QTRY_COMPARE(s.map->data().points.size(), std::size_t(6));
        QTRY_VERIFY(s.map->isUpToDate());
        QVERIFY(s.map->overlay().routeFrom);
        const int start = pointAtX(150);
        QVERIFY(start > 0);
        QVERIFY(linked(start).empty());
        QVERIFY(s.map->data().danglingLinks.empty());
        QCOMPARE(linked(0), (std::vector<std::pair<int, int>>{{0, 1}}));
        // Nor is the slot a fault (the point itself is linked to nothing yet).
        for (const Finding& finding : s.map->data().findings) {
            QVERIFY2(finding.point != start || !finding.linkRow, finding.message.c_str());
        }
        // A Middle fills it: the link Start <-> Middle is drawn, the Middle's own slot is not.
        s.f.typeCoordinates("250", "0", "-30");
        QTest::mouseClick(s.f.get<QPushButton>("Command2"), Qt::LeftButton);
        QTRY_COMPARE(s.map->data().points.size(), std::size_t(7));
        QTRY_VERIFY(s.map->isUpToDate());
        const int middle = pointAtX(250);
        const int first = pointAtX(150);
        QCOMPARE(linked(middle), (std::vector<std::pair<int, int>>{
                                     {std::min(first, middle), std::max(first, middle)}}));
        QCOMPARE(linked(0), (std::vector<std::pair<int, int>>{{0, 1}}));
    }
};

QTEST_MAIN(MapViewTest)
#include "map_view.moc"
