// Opening a check.bin and browsing it in the window: the open, the fields, the link
// grid's two row looks, go to index, follow link, the scroll bar, and bad files.

#include "support/message_boxes.h"
#include "support/window_fixtures.h"
#include "widgets/path_text.h"

#include <QComboBox>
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

// The middle field is fixed at 1; checkLinkRow compares only the target and the distance.
LinkRecord link(std::int16_t target, float distance) {
    return {target, 1, distance};
}

/// Five points along X; point 1 links to 0 and 2, point 2 to 1; the rest have none.
Bytes fivePoints() {
    // Point 0 gets a different value in each field, so a box wired to the wrong field shows up.
    // The other points have x equal to ten times their index, which lets a test tell from x alone
    // which record was read.
    PointRecord first = point(1.5f, -2.25f, 1234.5678f);
    first.np = -7;
    // The top bit is set, so as a signed 16-bit number this is 32770 - 65536 = -32766, the text
    // expected in Text6(0).
    first.type = static_cast<std::int16_t>(0x8002);
    first.nen1 = 185;
    first.nen2 = -9991;
    first.nen31 = 255;
    first.nen32 = 0;
    first.nen4 = 153;
    first.nen5 = 11812;
    first.nen6 = 828;
    // With five points the links start at 8 + 30 * 5 = 158, stored in point order at 8 bytes
    // apiece: point 0's link at 158, point 1's two from 166 and point 2's at 182.
    return buildFile({{first, {link(1, 10.5f)}},
                      {point(10), {link(0, 10.5f), link(2, 20.25f)}},
                      {point(20), {link(1, 20.25f)}},
                      {point(30), {}},
                      {point(40), {}}});
}

// Renders the widget and samples near its top left corner, so the colour checked is the one really
// painted, not one read from a palette or style setting.
QColor pixelOf(QWidget* widget) {
    return widget->grab().toImage().pixelColor(2, 2);
}

// Kept as text rather than numbers, so that an emptied box can be told from one showing 0.
struct Shown {
    QString index, x, y, z;
};

// Reads the widgets and not the editor behind them, so a test sees stale text even when the editor
// has already moved on.
Shown shown(const WindowFixture& f) {
    return {f.get<QLabel>("Label8(0)")->text(), f.get<QLineEdit>("Text2(0)")->text(),
            f.get<QLineEdit>("Text3(0)")->text(), f.get<QLineEdit>("Text4(0)")->text()};
}

// Goes through the real box and button, so the parsing of the typed text and the range check are
// exercised as well as the move itself.
void typeAndGo(WindowFixture& f, const QString& text) {
    f.get<QLineEdit>("Text5")->setText(text);
    QTest::mouseClick(f.get<QPushButton>("Command1"), Qt::LeftButton);
}

// A row that holds a link has its three buttons enabled and two shades of green: one for target
// and distance, the other for the edit and save buttons. A failed check returns from this helper
// only: the failure is recorded, but the calling test goes on.
void checkLinkRow(const WindowFixture& f, int r, const QString& target, const QString& distance) {
    auto* targetButton = f.get<QPushButton>(rowName("Command5", r));
    auto* edit = f.get<QPushButton>(rowName("Command11", r));
    auto* save = f.get<QPushButton>(rowName("Command12", r));
    auto* box = f.get<QLineEdit>(rowName("Text8", r));
    QVERIFY(targetButton->isEnabled() && edit->isEnabled() && save->isEnabled());
    QCOMPARE(targetButton->text(), target);
    QCOMPARE(box->text(), distance);
    QCOMPARE(pixelOf(targetButton), QColor(206, 255, 203));
    QCOMPARE(pixelOf(edit), QColor(137, 215, 111));
    QCOMPARE(pixelOf(save), QColor(137, 215, 111));
    QCOMPARE(pixelOf(box), QColor(206, 255, 203));
}

// A row without a link is grey throughout. Its buttons are disabled and blank, while the distance
// box stays enabled, so enabling cannot be tested the same way for all four widgets.
void checkEmptyRow(const WindowFixture& f, int r) {
    auto* box = f.get<QLineEdit>(rowName("Text8", r));
    QVERIFY(box->isEnabled());
    QVERIFY(box->text().isEmpty());
    QCOMPARE(pixelOf(box), QColor(192, 192, 192));
    for (const char* base : {"Command5", "Command11", "Command12"}) {
        auto* button = f.get<QPushButton>(rowName(base, r));
        QVERIFY(!button->isEnabled());
        QVERIFY(button->text().isEmpty());
        QCOMPARE(pixelOf(button), QColor(192, 192, 192));
    }
}

} // namespace

// Each test builds its own WindowFixture, so they can run alone or in any order. The one thing
// they share is the default locale, which init and cleanup set around every test and data row.
class Browse : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void openShowsPointZero();
    void openResetsTheRouteOptionsEvenWhenCancelled();
    void cancelOrUnreadableChoiceKeepsTheDocument();
    void longPathIsElidedInTheMiddle();
    void dialogIsOfferedTheLastChosenFile();
    void reopeningReplacesPointZeroOnShow();
    void reopeningAShorterFileShowsPointZero();
    void pointWithoutLinksHasSixteenEmptyRows();
    void pointWithMoreThanSixteenLinksFillsTheGrid();
    void goTo_data();
    void goTo();
    void goToInTheUsersNumberFormat_data();
    void goToInTheUsersNumberFormat();
    void goToThePointOnShowReadsNothing();
    void goToBeforeAnyOpenDoesNothing();
    void followLink();
    void followLinkToThePointOnShowReadsNothing();
    void followLinkOutsideTheFileDoesNothing();
    void scrollBarStepsAndShowsADraggedThumbOnRelease();
    void countThatCannotBeBrowsed_data();
    void countThatCannotBeBrowsed();
    void unreadableLastPointShowsEmptyBoxes();
};

// Fixes the number format, since expected texts such as "10.5" would otherwise depend on the
// machine's regional settings.
void Browse::init() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
// Runs after a failed test too, so a German row cannot leave its locale behind.
void Browse::cleanup() {
    QLocale::setDefault(QLocale::c());
}

void Browse::openShowsPointZero() {
    WindowFixture f;
    f.window.show();
    const auto path = f.files.write("check.bin", fivePoints());
    f.open(path);

    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("5"));
    QCOMPARE(f.get<QLabel>("Label9")->text(), QString::fromStdString(path.string()));
    QVERIFY(f.get<QComboBox>("Combo1")->isEnabled());
    auto* bar = f.get<QScrollBar>("VScroll1");
    QVERIFY(bar->isEnabled());
    // The bar counts from 1 while points count from 0: position = index + 1. Five points give the
    // range 1 to 5, and position 1 stands for point 0.
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 5);
    QCOMPARE(bar->value(), 1);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), 1);

    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("0"));
    // 1234.5678 is expected as 1234.568, seven significant digits, and without the thousands comma
    // that US English would otherwise put in.
    const std::pair<const char*, const char*> fields[] = {
        {"Text2(0)", "1.5"},    {"Text3(0)", "-2.25"}, {"Text4(0)", "1234.568"}, {"Text1(0)", "-7"},
        {"Text6(0)", "-32766"}, {"nen1", "185"},       {"nen2", "-9991"},        {"nen31", "255"},
        {"nen32", "0"},         {"nen4", "153"},       {"nen5", "11812"},        {"nen6", "828"}};
    for (const auto& [name, text] : fields) {
        QCOMPARE(f.get<QLineEdit>(name)->text(), QString::fromLatin1(text));
    }
    checkLinkRow(f, 0, "1", "10.5");
    for (int r = 1; r < 16; ++r) {
        checkEmptyRow(f, r);
    }
    QCOMPARE(f.window.editor().currentPointOffset(), 8);
    QCOMPARE(f.window.editor().currentFirstLinkOffset(), 8 + 30 * 5);
}

void Browse::openResetsTheRouteOptionsEvenWhenCancelled() {
    WindowFixture f;
    auto* start = f.get<QRadioButton>("Option1");
    auto* middle = f.get<QRadioButton>("Option2");
    auto* end = f.get<QRadioButton>("Option3");
    // Puts the options in a state the reset has to undo. No file gets chosen here, so the reset
    // cannot depend on a successful open.
    middle->setChecked(true);
    start->setEnabled(false);
    f.cancelOpen();
    QVERIFY(start->isChecked() && start->isEnabled());
    QVERIFY(!middle->isEnabled() && !end->isEnabled());
    QVERIFY(!f.window.editor().hasDocument());
}

void Browse::cancelOrUnreadableChoiceKeepsTheDocument() {
    WindowFixture f;
    const auto path = f.files.write("check.bin", fivePoints());
    f.open(path);
    // Moves off point 0 first; otherwise a failed open that wrongly jumped back to the start would
    // go unnoticed.
    typeAndGo(f, "2");
    f.cancelOpen();
    f.open(f.files.root()); // a folder
    f.open(f.files.path("vanished.bin"));
    f.open(f.files.write("tiny.bin", Bytes{1, 2, 3})); // too short for a count
    QCOMPARE(f.window.editor().documentPath(), path);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("5"));
    QCOMPARE(f.get<QLabel>("Label9")->text(), QString::fromStdString(path.string()));
    QCOMPARE(shown(f).index, QStringLiteral("2"));
    // Shows that the old document can still be read, not merely that its texts were left on the
    // screen.
    typeAndGo(f, "3");
    QCOMPARE(shown(f).x, QStringLiteral("30"));
}

void Browse::longPathIsElidedInTheMiddle() {
    WindowFixture f;
    f.window.show();
    auto* line = f.get<QLabel>("Label9");
    const QFontMetrics metrics(line->font());
    const int room = line->contentsRect().width();
    // Folder names with spaces, where a wrapped line would break, far wider than the line.
    std::filesystem::path folder = f.files.root();
    // Stops only when the folder alone is at least twice as wide as the label, so the full path
    // cannot fit and must be shortened.
    while (metrics.horizontalAdvance(QString::fromStdString(folder.string())) < 2 * room) {
        folder /= "a folder with a rather long name";
    }
    std::filesystem::create_directories(folder);
    const auto path = folder / "long-named check.bin";
    writeBytes(path, fivePoints());
    f.open(path);
    const QString full = pathToQString(path);
    QCOMPARE(line->toolTip(), full);
    const QString shownPath = line->text();
    QVERIFY2(shownPath.endsWith("/long-named check.bin"), qPrintable(shownPath));
    QVERIFY(shownPath.startsWith(full.left(8)));
    QVERIFY(shownPath.contains(QChar(0x2026))); // the ellipsis in the middle
    QVERIFY(metrics.horizontalAdvance(shownPath) <= room);
    // One line: wrapping would not make it taller.
    const QRect area = line->contentsRect();
    const int flags = int(line->alignment());
    // Measures the text with and without word wrap; equal heights mean that it stays on one line
    // despite its spaces.
    QCOMPARE(metrics.boundingRect(area, flags | Qt::TextWordWrap, shownPath).height(),
             metrics.boundingRect(area, flags, shownPath).height());

    // A path that fits is shown in full.
    const auto near = f.files.write("check.bin", fivePoints());
    f.open(near);
    QCOMPARE(line->text(), pathToQString(near));
    QCOMPARE(line->toolTip(), pathToQString(near));
}

void Browse::dialogIsOfferedTheLastChosenFile() {
    WindowFixture f;
    const auto first = f.files.write("check.bin", fivePoints());
    f.open(first);
    f.cancelOpen();
    f.open(f.files.path("missing.bin"));
    f.cancelOpen();
    // One entry per dialog. The cancelled second one leaves the first path in place for the third,
    // while missing.bin is remembered for the fourth although it could not be opened.
    QCOMPARE(f.offeredLast.size(), std::size_t(4));
    QVERIFY(f.offeredLast[0].empty());
    QCOMPARE(f.offeredLast[1], first);
    QCOMPARE(f.offeredLast[2], first);
    QCOMPARE(f.offeredLast[3], f.files.path("missing.bin"));
}

void Browse::reopeningReplacesPointZeroOnShow() {
    WindowFixture f;
    f.window.show();
    f.open(f.files.write("a.bin", fivePoints()));
    // Opening the second file leaves the bar at 1, and a Qt slider emits no valueChanged when its
    // value stays the same. The refresh must therefore not rely on that signal.
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), 1);
    // Same position, another file: everything on show must come from the new one.
    const LinkRecord l = link(1, 3);
    f.open(f.files.write(
        "b.bin", buildFile({{point(-4.5f, 8, 9), {}}, {point(7), {l, l, l}}, {point(8), {l, l}}})));
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("3"));
    QCOMPARE(shown(f).index, QStringLiteral("0"));
    QCOMPARE(shown(f).x, QStringLiteral("-4.5"));
    QCOMPARE(f.get<QLineEdit>("Text6(0)")->text(), QStringLiteral("1"));
    QCOMPARE(f.get<QLineEdit>("nen31")->text(), QStringLiteral("0"));
    checkEmptyRow(f, 0);
    // Point 0 has no links here, yet its first link offset is still the start of the link area, 8
    // + 90 = 98. Point 2 comes after the three links of point 1: 98 + 24 = 122.
    QCOMPARE(f.window.editor().currentFirstLinkOffset(), 8 + 30 * 3);
    typeAndGo(f, "2");
    QCOMPARE(f.window.editor().currentFirstLinkOffset(), 8 + 30 * 3 + 8 * 3);
}

void Browse::reopeningAShorterFileShowsPointZero() {
    WindowFixture f;
    f.open(f.files.write("a.bin", fivePoints()));
    typeAndGo(f, "4");
    QCOMPARE(shown(f).x, QStringLiteral("40"));
    f.open(f.files.write("b.bin", buildFile({{point(-1), {}}, {point(2), {}}})));
    // Shrinking the range alone would only clamp the bar from 5 to 2, which is point 1. Opening
    // has to set it back to 1 explicitly.
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), 1);
    QCOMPARE(f.get<QScrollBar>("VScroll1")->maximum(), 2);
    QCOMPARE(shown(f).index, QStringLiteral("0"));
    QCOMPARE(shown(f).x, QStringLiteral("-1"));
    QCOMPARE(f.window.editor().currentPoint(), 0);
}

void Browse::pointWithoutLinksHasSixteenEmptyRows() {
    WindowFixture f;
    f.window.show();
    f.open(f.files.write("check.bin", fivePoints()));
    typeAndGo(f, "1");
    // Point 1 fills two rows first, so the empty grid checked below proves that old rows are
    // cleared.
    checkLinkRow(f, 1, "2", "20.25");
    typeAndGo(f, "3");
    for (int r = 0; r < 16; ++r) {
        checkEmptyRow(f, r);
    }
}

void Browse::pointWithMoreThanSixteenLinksFillsTheGrid() {
    WindowFixture f;
    f.window.show();
    std::vector<LinkRecord> many;
    for (int i = 0; i < 17; ++i) {
        many.push_back(link(static_cast<std::int16_t>(100 + i), 0.5f + i));
    }
    f.open(f.files.write("check.bin", buildFile({{point(0), many}, {point(1), {link(0, 1)}}})));
    // Targets 100 to 115 lie far outside this two-point file, but the rows are still filled and
    // enabled: the grid shows a link whether or not it can be followed.
    for (int r = 0; r < 16; ++r) {
        checkLinkRow(f, r, QString::number(100 + r), QLocale().toString(0.5 + r));
    }
    // The next point's links start after all 17, not after the 16 shown.
    typeAndGo(f, "1");
    QCOMPARE(f.window.editor().currentFirstLinkOffset(), 8 + 30 * 2 + 8 * 17);
    checkLinkRow(f, 0, "0", "1");
}

// The file opens on point 0, so an expected "0" here means that the entry was refused and the
// window stayed put. The number typed has 1 added, is rounded, and must then fall within 1 to 5:
// "5" gives 6 and "-1" gives 0, both out of range.
void Browse::goTo_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("index");
    QTest::newRow("an index") << "3"
                              << "3";
    QTest::newRow("the last index") << "4"
                                    << "4";
    QTest::newRow("blanks around it") << " 2 "
                                      << "2";
    QTest::newRow("pointCount is one past the end") << "5"
                                                    << "0";
    QTest::newRow("below the first") << "-1"
                                     << "0";
    QTest::newRow("not a number") << "abc"
                                  << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("2.5 + 1 rounds to even 4") << "2.5"
                                              << "3";
    QTest::newRow("3.5 + 1 rounds to even 4") << "3.5"
                                              << "3";
    // 1.49 + 1 = 2.49 rounds down to position 2, which is point 1.
    QTest::newRow("just below a half") << "1.49"
                                       << "1";
}

void Browse::goTo() {
    QFETCH(QString, typed);
    QFETCH(QString, index);
    WindowFixture f;
    f.open(f.files.write("check.bin", fivePoints()));
    typeAndGo(f, typed);
    QCOMPARE(shown(f).index, index);
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), index.toInt() + 1);
}

void Browse::goToInTheUsersNumberFormat_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("index");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 2,5 is read as 2.5; adding 1 gives 3.5, which rounds to position 4, point 3. The same text
    // under the English locale leaves the window on point 0.
    QTest::newRow("German comma") << german << "2,5"
                                  << "3";
    QTest::newRow("German point is not a decimal") << german << "2.5"
                                                   << "0";
    QTest::newRow("English point") << english << "2.5"
                                   << "3";
    QTest::newRow("English comma refused") << english << "2,5"
                                           << "0";
    QTest::newRow("English group separator refused") << english << "1,000"
                                                     << "0";
}

void Browse::goToInTheUsersNumberFormat() {
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QString, index);
    // Set before the window is built; it replaces the locale from init until cleanup runs.
    QLocale::setDefault(locale);
    WindowFixture f;
    f.open(f.files.write("check.bin", fivePoints()));
    typeAndGo(f, typed);
    QCOMPARE(shown(f).index, index);
    typeAndGo(f, "0");
    // The locale governs output as well as input: in German this coordinate reads -2,25.
    QCOMPARE(f.get<QLineEdit>("Text3(0)")->text(), locale.toString(-2.25));
}

void Browse::goToThePointOnShowReadsNothing() {
    WindowFixture f;
    const auto path = f.files.write("check.bin", fivePoints());
    f.open(path);
    typeAndGo(f, "3");
    // The file changes behind the window's back; staying on point 3 must not re-read it.
    Bytes changed = fivePoints();
    // x is the first field of a record, so this overwrites the x of point 3 and nothing else.
    storeFloat32(changed.data() + pointOffset(3), 99.0f);
    writeBytes(path, changed);
    typeAndGo(f, "3");
    QCOMPARE(shown(f).x, QStringLiteral("30"));
    typeAndGo(f, "2.6"); // 3.6 rounds to 4: still point 3
    QCOMPARE(shown(f).x, QStringLiteral("30"));
    // The next step reads, finds the file changed, says so, and goes on in it.
    MessageBoxCloser closer;
    typeAndGo(f, "2");
    QCOMPARE(closer.seen().size(), std::size_t(1));
    QCOMPARE(closer.seen()[0].caption, QStringLiteral("File changed"));
    typeAndGo(f, "3");
    QCOMPARE(shown(f).x, QStringLiteral("99"));
    QCOMPARE(closer.seen().size(), std::size_t(1));
}

void Browse::goToBeforeAnyOpenDoesNothing() {
    WindowFixture f;
    typeAndGo(f, "0");
    // Calls the window directly, past the box and button, so the lack of a document must be
    // handled here too.
    f.window.browseTo(1, true);
    QVERIFY(shown(f).index.isEmpty());
    QVERIFY(shown(f).x.isEmpty());
    QCOMPARE(f.get<QScrollBar>("VScroll1")->isEnabled(), false);
}

void Browse::followLink() {
    WindowFixture f;
    f.open(f.files.write("check.bin", fivePoints()));
    // Point 0's only link leads to point 1, whose second row leads to point 2, so the bar ends at
    // 2 + 1 = 3.
    QTest::mouseClick(f.get<QPushButton>("Command5(0)"), Qt::LeftButton);
    QCOMPARE(shown(f).index, QStringLiteral("1"));
    QTest::mouseClick(f.get<QPushButton>("Command5(1)"), Qt::LeftButton);
    QCOMPARE(shown(f).index, QStringLiteral("2"));
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), 3);
}

void Browse::followLinkToThePointOnShowReadsNothing() {
    WindowFixture f;
    f.window.show();
    // The first link of point 1 leads back to point 1 itself. Its distance of 0 also checks that a
    // zero is shown as "0" and not taken for an empty row.
    Bytes bytes = buildFile({{point(5), {link(1, 2)}}, {point(6), {link(1, 0), link(0, 2)}}});
    const auto path = f.files.write("check.bin", bytes);
    f.open(path);
    typeAndGo(f, "1");
    storeFloat32(bytes.data() + pointOffset(1), 77.0f);
    writeBytes(path, bytes);
    QTest::mouseClick(f.get<QPushButton>("Command5(0)"), Qt::LeftButton);
    QCOMPARE(shown(f).index, QStringLiteral("1"));
    QCOMPARE(shown(f).x, QStringLiteral("6"));
    checkLinkRow(f, 0, "1", "0");
}

void Browse::followLinkOutsideTheFileDoesNothing() {
    WindowFixture f;
    // With two points the valid targets are 0 and 1; the links try the first index past the end
    // and the one just below the start.
    f.open(f.files.write("check.bin",
                         buildFile({{point(5), {link(2, 1), link(-1, 1)}}, {point(6), {}}})));
    QTest::mouseClick(f.get<QPushButton>("Command5(0)"), Qt::LeftButton);
    QTest::mouseClick(f.get<QPushButton>("Command5(1)"), Qt::LeftButton);
    QCOMPARE(shown(f).index, QStringLiteral("0"));
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), 1);
}

void Browse::scrollBarStepsAndShowsADraggedThumbOnRelease() {
    WindowFixture f;
    f.open(f.files.write("check.bin", fivePoints()));
    auto* bar = f.get<QScrollBar>("VScroll1");
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(shown(f).index, QStringLiteral("1"));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(shown(f).index, QStringLiteral("2"));
    // While the thumb is held, moving it to 5 must not change the point on show. Releasing it
    // applies the position, which is point 4.
    bar->setSliderDown(true);
    bar->setSliderPosition(5);
    QCOMPARE(shown(f).index, QStringLiteral("2"));
    bar->setSliderDown(false);
    QCOMPARE(shown(f).index, QStringLiteral("4"));
    QCOMPARE(shown(f).x, QStringLiteral("40"));
}

void Browse::countThatCannotBeBrowsed_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("no points") << 0;
    QTest::newRow("negative") << -1;
    // One more than 32767, the largest signed 16-bit number.
    QTest::newRow("above the 16-bit position") << 32768;
}

void Browse::countThatCannotBeBrowsed() {
    QFETCH(int, count);
    WindowFixture f;
    f.window.show();
    // A good file is on show first, so the checks below prove that its texts, path and link rows
    // are cleared. This differs from a file that cannot be read at all, which leaves the old
    // document in place.
    f.open(f.files.write("good.bin", fivePoints()));
    typeAndGo(f, "1");
    Bytes bad = fivePoints();
    // Only the count is changed; the records stay intact, so the count alone must cause the
    // refusal.
    storeInt32(bad.data() + layout::pointCountOffset, count);
    f.open(f.files.write("bad.bin", bad));

    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QString::number(count));
    QVERIFY(!f.window.editor().hasDocument());
    QVERIFY(!f.get<QScrollBar>("VScroll1")->isEnabled());
    QVERIFY(!f.get<QComboBox>("Combo1")->isEnabled());
    QVERIFY(f.get<QLabel>("Label9")->text().isEmpty());
    QVERIFY(f.get<QLabel>("Label9")->toolTip().isEmpty());
    QVERIFY(shown(f).index.isEmpty());
    QVERIFY(shown(f).x.isEmpty());
    QVERIFY(f.get<QLineEdit>("nen6")->text().isEmpty());
    for (int r = 0; r < 16; ++r) {
        checkEmptyRow(f, r);
    }
    typeAndGo(f, "0");
    f.window.browseTo(2, true);
    QVERIFY(shown(f).index.isEmpty());

    // A good file afterwards is browsed as usual.
    f.open(f.files.path("good.bin"));
    QCOMPARE(shown(f).index, QStringLiteral("0"));
    checkLinkRow(f, 0, "1", "10.5");
}

void Browse::unreadableLastPointShowsEmptyBoxes() {
    WindowFixture f;
    f.window.show();
    // Three points claimed, the file ends in the middle of the last record.
    Bytes bytes = buildFile({{point(1), {link(1, 4)}}, {point(2), {link(0, 4)}}, {point(3), {}}});
    // Leaves 8 + 60 + 10 = 78 bytes: points 0 and 1 whole, 10 of the 30 bytes of point 2, and none
    // of the links, which would have started at 98.
    bytes.resize(static_cast<std::size_t>(pointOffset(2) + 10));
    f.open(f.files.write("check.bin", bytes));
    typeAndGo(f, "1");
    QCOMPARE(shown(f).x, QStringLiteral("2"));
    typeAndGo(f, "2");
    // The index still moves to the unreadable point, but its boxes are blank rather than filled
    // with zeros or the values of point 1.
    QCOMPARE(shown(f).index, QStringLiteral("2"));
    for (const char* name : {"Text2(0)", "Text3(0)", "Text4(0)", "Text1(0)", "Text6(0)", "nen1",
                             "nen2", "nen31", "nen32", "nen4", "nen5", "nen6"}) {
        QVERIFY2(f.get<QLineEdit>(name)->text().isEmpty(), name);
    }
    for (int r = 0; r < 16; ++r) {
        checkEmptyRow(f, r);
    }
    // One failed read must not end the browsing: point 0 can still be shown afterwards.
    typeAndGo(f, "0");
    QCOMPARE(shown(f).x, QStringLiteral("1"));
}

QTEST_MAIN(Browse)
#include "browse.moc"
