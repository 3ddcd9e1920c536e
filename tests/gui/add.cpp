// Add in the window: the route options through a whole route, Frame7 over them for
// N.P. points, the message that ends a route, and the new point on show.

#include "support/message_boxes.h"
#include "support/window_fixtures.h"
#include "widgets/message_box_feedback.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

// State of the three route radio buttons as one value, so a single comparison covers both what is
// enabled and what is selected.
struct Options {
    bool startEnabled, middleEnabled, endEnabled;
    int checked; ///< 1, 2 or 3
    bool operator==(const Options&) const = default;
};

// Reads the buttons as they stand now. With none selected, checked is 0, which matches none of the
// expected states below.
Options routeOptions(const WindowFixture& f) {
    auto* start = f.get<QRadioButton>("Option1");
    auto* middle = f.get<QRadioButton>("Option2");
    auto* end = f.get<QRadioButton>("Option3");
    return {start->isEnabled(), middle->isEnabled(), end->isEnabled(),
            start->isChecked()    ? 1
            : middle->isChecked() ? 2
            : end->isChecked()    ? 3
                                  : 0};
}

// Runs the whole add before it returns. When the add ends a route, that includes the message box,
// so a MessageBoxCloser must already exist before this call.
void add(WindowFixture& f) {
    QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
}

// The three states the tests expect: before a file is opened, with no route open (a route can only
// be started), and with a route open (it can be continued or ended, with the middle option
// preselected).
const Options asLoaded{true, true, true, 1};
const Options ready{true, false, false, 1};
const Options routeOpenOnMiddle{false, true, true, 2};

} // namespace

class AddWindow : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test and each data row, ahead of the fixture, so the window is built with
    // US number formatting. The locale is process-wide, which is why cleanup() puts the C locale
    // back.
    void init() {
        defaultReplaceOptions().flush = false;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void routeOptionsThroughARoute();
    void frame7CoversTheRouteOptions();
    void newPointIsShownAtTheIndexOnShow();
    void appendedPointMovesTheBrowser();
    void emptyOrBadBoxAddsNothing_data();
    void emptyOrBadBoxAddsNothing();
};

// Walks one route through start, middle and end, then starts a second one and drops it by
// cancelling an open. The points are added at X 20, 5 and 40, so the count goes from 2 to 3, 4 and
// 5.
void AddWindow::routeOptionsThroughARoute() {
    WindowFixture f;
    QCOMPARE(routeOptions(f), asLoaded);
    auto path = f.files.write("check.bin", twoPointFile());
    f.open(path);
    QCOMPARE(routeOptions(f), ready);

    clickOption(f.window, "Option5");
    f.typeCoordinates("20", "0", "0");
    add(f);
    QCOMPARE(routeOptions(f), routeOpenOnMiddle);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QString("3"));

    f.typeCoordinates("5", "0", "0");
    add(f);
    QCOMPARE(routeOptions(f), routeOpenOnMiddle);

    clickOption(f.window, "Option3");
    QCOMPARE(routeOptions(f), (Options{false, true, true, 3}));
    f.typeCoordinates("40", "0", "0");
    // The callback runs while the message is on show and proves the order of the last add: the
    // options are already back to ready, but the file still has its old bytes and the count still
    // reads 4. The write and the new count follow once the message is closed. A QCOMPARE that
    // fails in the lambda leaves only the lambda; the test is still marked as failed.
    const auto beforeEnd = readBytes(path);
    Options whileShown{};
    MessageBoxCloser closer([&] {
        whileShown = routeOptions(f);
        QCOMPARE(readBytes(path), beforeEnd);
        QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QString("4"));
    });
    add(f);
    QCOMPARE(closer.seen().size(), std::size_t(1));
    QCOMPARE(closer.seen()[0].caption, QString("Маршрут создан."));
    // The whole message sits in the caption; the text is empty and there is one button.
    QCOMPARE(closer.seen()[0].text, QString());
    QCOMPARE(closer.seen()[0].buttons, 1);
    QCOMPARE(whileShown, ready);
    QCOMPARE(routeOptions(f), ready);
    // The End point lies after the Middle point (index 0): one beep.
    QCOMPARE(f.window.feedback().beepCount(), 1);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QString("5"));
    // The point at X 40 is last of five, so index 4 is on show. Its first link leads back to the
    // middle point at index 0, at distance 40 - 5 = 35, as Y and Z are 0 for both.
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QString("4"));
    QCOMPARE(f.get<QPushButton>("Command5(0)")->text(), QString("0"));
    QCOMPARE(f.get<QLineEdit>("Text8(0)")->text(), QString("35"));

    // Opening again, even cancelled, resets to Ready.
    clickOption(f.window, "Option1");
    f.typeCoordinates("12", "0", "0");
    add(f);
    QCOMPARE(routeOptions(f), routeOpenOnMiddle);
    f.cancelOpen();
    QCOMPARE(routeOptions(f), ready);
}

// Starts a route first, so the options under Frame7 are in a state that differs from ready and a
// stray reset would be noticed.
void AddWindow::frame7CoversTheRouteOptions() {
    WindowFixture f;
    auto path = f.files.write("check.bin", twoPointFile());
    f.open(path);
    f.typeCoordinates("20", "0", "0");
    add(f);
    auto* frame7 = f.get<QWidget>("Frame7");
    // The window itself is never shown in this test, so isVisible() would be false throughout.
    // isVisibleTo() tells whether the frame would appear if the window did.
    QVERIFY(!frame7->isVisibleTo(&f.window));

    clickOption(f.window, "Option7");
    QVERIFY(frame7->isVisibleTo(&f.window));
    // It covers Frame10 exactly, above it.
    auto* frame10 = f.get<QWidget>("Frame10");
    QCOMPARE(frame7->geometry(), frame10->geometry());
    QCOMPARE(frame7->parentWidget(), frame10->parentWidget());
    // Qt keeps child widgets in stacking order, later ones on top. Comparing the positions has a
    // meaning only for widgets with the same parent, which the line above has checked.
    const auto siblings = frame7->parentWidget()->children();
    QVERIFY(siblings.indexOf(frame7) > siblings.indexOf(frame10));

    // An N.P. point leaves the options under the frame as they were.
    f.typeCoordinates("50", "0", "0");
    add(f);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QString("4"));
    QCOMPARE(f.get<QLineEdit>("Text6(0)")->text(), QString("16"));
    QCOMPARE(routeOptions(f), routeOpenOnMiddle);
    QVERIFY(frame7->isVisibleTo(&f.window));

    // Clicking the option that is already selected must not toggle the frame away. Option6 and
    // Option4 each hide it, and the open route survives all the switching.
    clickOption(f.window, "Option7");
    QVERIFY(frame7->isVisibleTo(&f.window));
    clickOption(f.window, "Option6");
    QVERIFY(!frame7->isVisibleTo(&f.window));
    clickOption(f.window, "Option7");
    clickOption(f.window, "Option4");
    QVERIFY(!frame7->isVisibleTo(&f.window));
    QCOMPARE(routeOptions(f), routeOpenOnMiddle);
}

// The scroll bar holds index + 1. A point inserted at index 0 leaves its value at 1, so the boxes
// have to be refreshed without a change of the scroll position.
void AddWindow::newPointIsShownAtTheIndexOnShow() {
    WindowFixture f;
    auto path = f.files.write("check.bin", twoPointFile());
    f.open(path);
    auto* browser = f.get<QScrollBar>("VScroll1");
    QCOMPARE(browser->value(), 1);
    // Below every point: the new point takes index 0, the index on show.
    clickOption(f.window, "Option6");
    // A decimal comma is accepted here although the locale is US English, and blanks around a
    // number are ignored. The boxes then show the values in the locale's own form, 5.5 and 1.25.
    f.typeCoordinates("5,5", " 1.25 ", "-3");
    add(f);
    QCOMPARE(browser->value(), 1);
    QCOMPARE(browser->maximum(), 3);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QString("3"));
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QString("0"));
    QCOMPARE(f.get<QLineEdit>("Text2(0)")->text(), QString("5.5"));
    QCOMPARE(f.get<QLineEdit>("Text3(0)")->text(), QString("1.25"));
    QCOMPARE(f.get<QLineEdit>("Text4(0)")->text(), QString("-3"));
    QCOMPARE(f.get<QLineEdit>("Text6(0)")->text(), QString("4"));
    QCOMPARE(f.get<QLineEdit>("nen5")->text(), QString("28900"));
    // Its placeholder: target 0 raised to 1, the distance of the link last shown.
    QCOMPARE(f.get<QPushButton>("Command5(0)")->text(), QString("1"));
    QVERIFY(f.get<QPushButton>("Command5(0)")->isEnabled());
    QCOMPARE(f.get<QLineEdit>("Text8(0)")->text(), QString("20"));
    QVERIFY(!f.get<QPushButton>("Command5(1)")->isEnabled());
    // 8 header bytes and three records of 30 bytes: 8 + 3 * 30 = 98. The new point is first, so
    // its links start right after the records.
    QCOMPARE(f.window.editor().currentFirstLinkOffset(), qint64(98));
    QCOMPARE(decodeFile(readBytes(path)).at(0).record.x, 5.5f);
}

// X 99 puts the new point last, at index 2, so this time the scroll bar has to move, from 1 to 3.
// The point has no link, and the route options stay as the open left them.
void AddWindow::appendedPointMovesTheBrowser() {
    WindowFixture f;
    auto path = f.files.write("check.bin", twoPointFile());
    f.open(path);
    clickOption(f.window, "Option7");
    f.typeCoordinates("99", "1", "2");
    add(f);
    auto* browser = f.get<QScrollBar>("VScroll1");
    QCOMPARE(browser->maximum(), 3);
    QCOMPARE(browser->value(), 3);
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QString("2"));
    QCOMPARE(f.get<QLineEdit>("Text2(0)")->text(), QString("99"));
    QCOMPARE(f.get<QLineEdit>("Text6(0)")->text(), QString("16"));
    QVERIFY(!f.get<QPushButton>("Command5(0)")->isEnabled());
    QCOMPARE(routeOptions(f), ready);
    QCOMPARE(f.window.feedback().beepCount(), 0);
}

// Each row spoils one box and leaves the other two valid, so one bad value must be enough to
// refuse the point. 1e39 is a valid double but lies above the float32 limit of about 3.4e38.
void AddWindow::emptyOrBadBoxAddsNothing_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("z");
    QTest::newRow("X empty") << ""
                             << "0"
                             << "0";
    QTest::newRow("Y blank") << "20"
                             << "  "
                             << "0";
    QTest::newRow("Z not a number") << "20"
                                    << "0"
                                    << "abc";
    QTest::newRow("X beyond float32") << "1e39"
                                      << "0"
                                      << "0";
}

// Refusal must leave no trace: the file is the same byte for byte, and the count and scroll range
// are unchanged. The options are still ready, whereas a successful add would have opened a route.
void AddWindow::emptyOrBadBoxAddsNothing() {
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, z);
    WindowFixture f;
    auto path = f.files.write("check.bin", twoPointFile());
    f.open(path);
    f.typeCoordinates(x, y, z);
    add(f);
    QCOMPARE(readBytes(path), twoPointFile());
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QString("2"));
    QCOMPARE(f.get<QScrollBar>("VScroll1")->maximum(), 2);
    QCOMPARE(routeOptions(f), ready);
}

QTEST_MAIN(AddWindow)
#include "add.moc"
