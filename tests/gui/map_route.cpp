// The map's Route tool driven by mouse and keys: its clicks write what Add writes with
// the same texts in its boxes (Start, Middle, Shift+click End), each one undo step; a
// click on a point joins the route with the bytes of the core's join; the refusals and
// the N.P. type write nothing and say why; Esc goes back to browsing, drops a click that
// waited for the map and leaves the route open; the dashed line runs to the cursor.

#include "lang/route_texts.h"
#include "map/map_painter.h"
#include "support/map_session.h"
#include "support/message_boxes.h"
#include "waypoint/route_join.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace trovela;
using namespace trovela::test;

namespace {

/// fiveLinkedPoints() with 255 links of point 4 to point 3.
Bytes withAFullPoint() {
    auto points = decodeFile(fiveLinkedPoints());
    points[4].links.assign(255, LinkRecord{3, 2, 116});
    points[4].record.linkCount2 = 255;
    return buildFile(points);
}

/// The map open on a file, the Route tool in hand.
struct Session : MapSession {
    explicit Session(const Bytes& bytes = fiveLinkedPoints()) : MapSession(bytes) {
        QTest::keyClick(canvas, Qt::Key_R);
    }
    /// Where point k of the file as first written is drawn, moved by (dx, dy) pixels: the
    /// points the tool adds take indexes of the file's own.
    QPoint at(int k, int dx = 0, int dy = 0) const {
        const PointRecord p = decodeFile(fiveLinkedPoints())[static_cast<std::size_t>(k)].record;
        return canvas->viewport().toScreen(p.x, p.z, QSizeF(canvas->size())).toPoint() +
               QPoint(dx, dy);
    }
    /// A click of the tool, once the map shows the file as written last.
    void click(QPoint where, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(canvas, Qt::LeftButton, modifiers, where);
        QTRY_VERIFY(map->isUpToDate());
    }
    QString status() const { return map->findChild<QLabel*>("mapToolStatus")->text(); }
    const Editor& editor() const { return f.window.editor(); }
};

/// What a click left in Add's boxes and options.
struct Step {
    QString x, y, z;
    QString option; ///< the route option checked when Add ran
    Bytes bytes;    ///< the file after it
};

QString checkedRouteOption(const WindowFixture& f) {
    for (const char* name : {"Option1", "Option2", "Option3"}) {
        if (f.get<QRadioButton>(name)->isChecked()) {
            return name;
        }
    }
    return {};
}

} // namespace

class MapRouteTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { defaultReplaceOptions().flush = false; }

    void clicksWriteWhatAddWritesWithTheSameTexts() {
        Session s;
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Route);
        QVERIFY(s.map->findChild<QPushButton*>("mapToolRoute")->isChecked());
        clickOption(s.f.window, "Option5"); // pedestrian
        QVERIFY(s.status().startsWith("A click on the ground adds the Start"));

        // Between points 0 and 1, near 1 and 2, past 4 (the End, with Shift).
        const std::vector<std::pair<QPoint, Qt::KeyboardModifiers>> clicks{
            {s.at(1, -20, 25), {}}, {s.at(2, 20, -30), {}}, {s.at(4, 40, 20), Qt::ShiftModifier}};
        std::vector<Step> steps;
        for (const auto& [where, modifiers] : clicks) {
            const bool end = modifiers & Qt::ShiftModifier;
            MessageBoxCloser closer;
            s.click(where, modifiers);
            QCOMPARE(closer.seen().size(), std::size_t(end ? 1 : 0));
            // The route position Add took: the first click's Start, then Middle or End.
            const QString option = steps.empty() ? "Option1" : end ? "Option3" : "Option2";
            steps.push_back({s.f.get<QLineEdit>("Text10")->text(),
                             s.f.get<QLineEdit>("Text11")->text(),
                             s.f.get<QLineEdit>("Text12")->text(), option, s.bytes()});
            QCOMPARE(s.editor().pointCount(), 5 + static_cast<int>(steps.size()));
        }
        // The Y of the point nearest in X and Z, as stored.
        QCOMPARE(steps[0].y, QStringLiteral("1.5"));
        QCOMPARE(steps[1].y, QStringLiteral("3"));
        QCOMPARE(steps[2].y, QStringLiteral("6"));
        // The new point lies where the click was, to within the texts' precision.
        const QPointF ground =
            s.canvas->viewport().toWorld(QPointF(clicks[0].first), s.canvas->size());
        QVERIFY(std::abs(steps[0].x.toDouble() - ground.x()) < 0.01);
        QVERIFY(std::abs(steps[0].z.toDouble() - ground.y()) < 0.01);
        // The route options followed as Add's do: Ready after the End.
        QCOMPARE(checkedRouteOption(s.f), QStringLiteral("Option1"));
        QVERIFY(!s.f.get<QRadioButton>("Option2")->isEnabled());

        // The same texts typed and Add pressed in another window write the same bytes.
        WindowFixture g;
        g.open(g.files.write("check.bin", fiveLinkedPoints()));
        clickOption(g.window, "Option5");
        for (const Step& step : steps) {
            g.typeCoordinates(step.x, step.y, step.z);
            if (step.option == "Option3") {
                clickOption(g.window, "Option3");
            }
            QCOMPARE(checkedRouteOption(g), step.option);
            MessageBoxCloser closer;
            QTest::mouseClick(g.get<QPushButton>("Command2"), Qt::LeftButton);
            QVERIFY2(readBytes(g.files.path("check.bin")) == step.bytes,
                     qPrintable(step.option));
        }

        // Each click is one undo step (taking the Start back says the route ended).
        MessageBoxCloser closer;
        for (int k = 2; k >= 0; --k) {
            QCOMPARE(s.bytes(), steps[static_cast<std::size_t>(k)].bytes);
            s.f.get<QAction>("undo")->trigger();
        }
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void aClickOnAPointJoinsTheRoute() {
        Session s;
        clickOption(s.f.window, "Option4"); // bars: link type 2
        s.click(s.at(0, 30, -40));
        s.click(s.at(1, 30, 40));
        QVERIFY(s.status().startsWith("A click on the ground adds the next Middle point"));
        const Bytes before = s.bytes();
        const std::int32_t previous = s.editor().routeState().prevIndex;
        const auto target = s.canvas->pointAt(s.at(3));
        QVERIFY(target);
        const auto expected = joinRoute(before, 7, previous, *target, 2);
        QVERIFY(expected.ok());

        s.click(s.at(3));
        QVERIFY2(s.bytes() == expected->image, imageDifference(s.bytes(), expected->image));
        QVERIFY(!s.editor().routeOpen());
        QVERIFY(s.f.get<QRadioButton>("Option1")->isChecked());
        QVERIFY(s.f.get<QRadioButton>("Option1")->isEnabled());
        QCOMPARE(s.f.get<QLabel>("Label8(0)")->text(), QString::number(*target));
        QVERIFY(s.status().startsWith("A click on the ground adds the Start"));

        s.f.get<QAction>("undo")->trigger();
        QCOMPARE(s.bytes(), before);
        QVERIFY(s.editor().routeOpen());
    }

    void refusedJoinsWriteNothingAndSayWhy() {
        Session s(withAFullPoint());
        clickOption(s.f.window, "Option5");
        // With no route open a click on a point starts nothing.
        s.click(s.at(2));
        QCOMPARE(s.bytes(), withAFullPoint());
        QVERIFY(s.status().startsWith("A route starts on the ground"));

        s.click(s.at(0, 30, -40));
        s.click(s.at(1, 30, 40));
        const std::int32_t middle = s.editor().routeState().prevIndex;
        const auto start = s.canvas->pointAt(s.at(0, 30, -40));
        const auto full = s.canvas->pointAt(s.at(4));
        QVERIFY(start && full);
        const Bytes before = s.bytes();
        const std::size_t steps = s.editor().history().done();
        const std::vector<std::pair<QPoint, QString>> refusals{
            {s.at(1, 30, 40), QString("Point %1 is the route's last point").arg(middle)},
            {s.at(0, 30, -40),
             QString("The route's last point %1 already links to point %2").arg(middle).arg(*start)},
            {s.at(4), QString("Point %1 already has 255 links").arg(*full)},
        };
        for (const auto& [where, said] : refusals) {
            s.click(where);
            QCOMPARE(s.bytes(), before);
            QVERIFY2(s.status().startsWith(said), qPrintable(s.status()));
            QVERIFY(s.editor().routeOpen());
        }
        QCOMPARE(s.editor().history().done(), steps);
    }

    void npChosenAddsAndJoinsNothing() {
        Session s;
        clickOption(s.f.window, "Option5");
        s.click(s.at(0, 30, -40));
        const Bytes before = s.bytes();
        clickOption(s.f.window, "Option7");
        for (const QPoint where : {s.at(1, 30, 40), s.at(3)}) {
            s.click(where);
            QCOMPARE(s.bytes(), before);
            QVERIFY(s.status().startsWith("The main window has N.P. chosen"));
        }
    }

    void aFixedYIsWrittenAsTyped() {
        Session s;
        clickOption(s.f.window, "Option6");
        auto* y = s.map->findChild<QLineEdit*>("mapRouteY");
        QVERIFY(y->isVisible());
        y->setText("abc");
        s.click(s.at(0, 30, -40));
        QCOMPARE(s.bytes(), fiveLinkedPoints());
        QVERIFY(s.status().startsWith("The Y in the tool's box is no number"));
        y->setText("7,25");
        s.click(s.at(0, 30, -40));
        QCOMPARE(s.f.get<QLineEdit>("Text11")->text(), QStringLiteral("7,25"));
        QCOMPARE(s.editor().pointCount(), 6);
        const auto added = decodeFile(s.bytes());
        QVERIFY(std::any_of(added.begin(), added.end(),
                            [](const FixturePoint& p) { return p.record.y == 7.25f; }));
    }

    void escGoesBackToBrowsingAndTheRouteStaysOpen() {
        Session s;
        clickOption(s.f.window, "Option5");
        s.click(s.at(0, 30, -40));
        const Bytes afterStart = s.bytes();
        // Of two quick clicks the second waits for the map to read the file the first
        // one wrote, then goes in.
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(1, 30, 40));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(2, 30, 40));
        QTRY_COMPARE(s.editor().pointCount(), 8);
        QTRY_VERIFY(s.map->isUpToDate());
        // Esc drops a click that waits, before it writes anything.
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(3, 30, 40));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(4, 30, 40));
        QTest::keyClick(s.canvas, Qt::Key_Escape);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Browse);
        QTRY_VERIFY(s.map->isUpToDate());
        QTest::qWait(50);
        QCOMPARE(s.editor().pointCount(), 9);
        QVERIFY(s.editor().routeOpen());
        QVERIFY(!s.map->findChild<QLineEdit*>("mapRouteY")->isVisible());
        // A browsing click writes nothing; the main window's Add goes on with the route.
        const Bytes afterEsc = s.bytes();
        QVERIFY(afterEsc != afterStart);
        s.click(s.at(4, 30, 40));
        QCOMPARE(s.bytes(), afterEsc);
        QVERIFY(s.f.get<QRadioButton>("Option2")->isChecked());
    }

    void theStatusLineSpeaksTheInterfacesLanguage_data() {
        QTest::addColumn<char>("code");
        QTest::newRow("English") << 'e';
        QTest::newRow("Russian") << 'r';
        QTest::newRow("French") << 'f';
    }
    void theStatusLineSpeaksTheInterfacesLanguage() {
        QFETCH(char, code);
        Session s;
        clickOption(s.f.window, languageOption(code));
        const auto said = [code](RouteText text) { return QString::fromUtf8(routeText(text, code)); };
        QCOMPARE(s.status(), said(RouteText::NextStart));
        QCOMPARE(s.map->findChild<QPushButton*>("mapToolRoute")->text(), said(RouteText::Tool));
        s.click(s.at(0, 30, -40));
        QCOMPARE(s.status(), said(RouteText::NextMiddle));
        // The map keeps its size whatever the status says, so the Start is where it was
        // clicked. A refusal comes first, then what the next click does.
        s.click(s.at(0, 30, -40));
        QCOMPARE(s.status(), said(RouteText::JoinPrevious).arg(s.editor().routeState().prevIndex) +
                                 "  " + said(RouteText::NextMiddle));
    }

    void theDashedLineFollowsTheCursor() {
        Session s;
        clickOption(s.f.window, "Option5");
        s.click(s.at(0, 30, -40));
        QTest::mouseMove(s.canvas, s.at(2, 10, 10));
        const MapOverlay& overlay = s.canvas->overlay();
        QVERIFY(overlay.routeFrom && overlay.probe); // the boxes hold the click's place
        QCOMPARE(routeStepEnd(overlay, s.canvas->viewport(), s.canvas->size()),
                 std::optional<QPointF>(QPointF(s.at(2, 10, 10))));
        QTest::keyClick(s.canvas, Qt::Key_B);
        QVERIFY(routeStepEnd(overlay, s.canvas->viewport(), s.canvas->size()) !=
                std::optional<QPointF>(QPointF(s.at(2, 10, 10))));
    }
};

QTEST_MAIN(MapRouteTest)
#include "map_route.moc"
