/*
 * Writes small point files to disk and checks the editor's two searches over them, one by np and
 * one by type. Session opens such a file with a chosen point on show, since both searches can
 * depend on that point. findNpIndex scans from index 0 or from just past the point on show and
 * reports a miss through the feedback it is given; findNextTypeIndex scans on from the point on
 * show and has no feedback to report through. Both return an optional index and leave the moving
 * to the caller, so a test that steps from hit to hit calls showIndex itself between searches.
 */
#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

// The np doubles as x, so points with different np differ in x too, and comparing a whole record
// with withNp(n) tells which point it is.
PointRecord withNp(std::int16_t np, std::int16_t type = 1) {
    PointRecord p = point(static_cast<float>(np));
    p.np = np;
    p.type = type;
    return p;
}

// Takes the code unsigned so that rows can be written in hex; the cast keeps the bit pattern, so
// 0x8001 is stored as -32767. All these points share x 0 and np 0 and differ by type alone.
PointRecord withType(std::uint16_t type) {
    return withNp(0, static_cast<std::int16_t>(type));
}

/// An editor with the file open and the point at index shown.
struct Session {
    // Declared before the editor, so it is destroyed after it: the folder outlives the editor that
    // has a file in it open.
    TempFolder folder;
    Editor editor;
    RecordingFeedback feedback;

    Session(const std::vector<PointRecord>& records, std::int32_t shownIndex = 0) {
        std::vector<FixturePoint> points;
        for (const auto& r : records) {
            points.push_back({r, {}});
        }
        const auto path = folder.write("check.bin", buildFile(points));
        QVERIFY(editor.open(path).status == OpenStatus::Opened);
        // Must follow open: this is the point that a search past the current one starts from.
        editor.showIndex(shownIndex);
    }
};

} // namespace

class Search : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs a test with its rows by the _data suffix, so the two names must change
    // together.
    void npSearch_data();
    void npSearch();
    void npNotFoundMessageFollowsTheLanguage_data();
    void npNotFoundMessageFollowsTheLanguage();
    void npSearchLeavesTheLastScannedRecordInTheBuffer();
    void npSearchOnShortFileStaysQuiet();
    void typeSearch_data();
    void typeSearch();
    void typeSearchStepsOnAndStopsAtTheEnd();
    void noDocumentDoesNothing();
};

void Search::npSearch_data() {
    // A double, so that rows can ask for numbers that np's 16 bits cannot hold.
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("afterCurrent");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("expectedIndex"); ///< -1: not found
    // np per index: 7, 0, 12, 0, 32767, 12
    QTest::newRow("0 finds the first np 0") << 0.0 << false << 0 << 1;
    // The point on show is 4, past the first 12, yet index 2 is found: without afterCurrent the
    // scan starts at 0 wherever the editor stands.
    QTest::newRow("00012 is the number 12") << 12.0 << false << 4 << 2;
    QTest::newRow("scan from 0 finds the point on show") << 12.0 << false << 2 << 2;
    // Starts at index 3, passes 0 and 32767, and ends at the second 12.
    QTest::newRow("same text steps past the point on show") << 12.0 << true << 2 << 5;
    QTest::newRow("same text, none further") << 12.0 << true << 5 << -1;
    QTest::newRow("largest np") << 32767.0 << false << 0 << 4;
    // One more than an int16 can hold: the number must miss, not wrap round to -32768.
    QTest::newRow("above 32767 matches nothing") << 32768.0 << false << 0 << -1;
    QTest::newRow("five digits") << 99999.0 << false << 0 << -1;
    QTest::newRow("number nobody holds") << 5.0 << false << 0 << -1;
}

void Search::npSearch() {
    QFETCH(double, value);
    QFETCH(bool, afterCurrent);
    QFETCH(int, shown);
    QFETCH(int, expectedIndex);
    Session s({withNp(7), withNp(0), withNp(12), withNp(0), withNp(32767), withNp(12)}, shown);
    const auto found = s.editor.findNpIndex(value, afterCurrent, s.feedback);
    if (expectedIndex < 0) {
        QVERIFY(!found);
        // A miss is said exactly once, with a caption and no body; a hit below says nothing.
        QCOMPARE(s.feedback.messages().size(), std::size_t(1));
        QCOMPARE(s.feedback.messages()[0].caption, std::string("N.P. not found"));
        QCOMPARE(s.feedback.messages()[0].body, std::string());
    } else {
        QCOMPARE(found, std::optional<std::int32_t>(expectedIndex));
        QVERIFY(s.feedback.messages().empty());
    }
    // A search never changes the point on show by itself: the window moves the browser.
    QCOMPARE(s.editor.currentPoint(), shown);
}

void Search::npNotFoundMessageFollowsTheLanguage_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("caption");
    QTest::newRow("r") << 'r' << "Н.Т не найдена";
    QTest::newRow("e") << 'e' << "N.P. not found";
    QTest::newRow("f") << 'f' << "Introuvable";
}

void Search::npNotFoundMessageFollowsTheLanguage() {
    QFETCH(char, code);
    QFETCH(QString, caption);
    // Neither point has np 3, so the search is sure to miss and to give its message.
    Session s({withNp(1), withNp(2)});
    s.editor.setLanguageCode(code);
    QVERIFY(!s.editor.findNpIndex(3, false, s.feedback));
    QCOMPARE(s.feedback.messages().size(), std::size_t(1));
    // The message is UTF-8 in a std::string; it is decoded first so that the Cyrillic caption is
    // compared as text.
    QCOMPARE(QString::fromStdString(s.feedback.messages()[0].caption), caption);
}

void Search::npSearchLeavesTheLastScannedRecordInTheBuffer() {
    Session s({withNp(1), withNp(2), withNp(3)});
    QCOMPARE(s.editor.findNpIndex(2, false, s.feedback), std::optional<std::int32_t>(1));
    // The scan stops at the hit: had it read on, the buffer would hold the record with np 3.
    QCOMPARE(s.editor.buffers().pointBuffer, withNp(2));
    QVERIFY(!s.editor.findNpIndex(9, false, s.feedback));
    // A miss has read through to the last point, so that record is what stays behind.
    QCOMPARE(s.editor.buffers().pointBuffer, withNp(3));
}

// A count larger than the file's records: the records that are there are searched,
// and a miss ends like a failed read, quietly.
void Search::npSearchOnShortFileStaysQuiet() {
    TempFolder folder;
    auto bytes = buildFile({{withNp(4), {}}, {withNp(5), {}}});
    // The header now promises three points over two records; the editor must still open such a
    // file.
    storeInt32(bytes.data() + layout::pointCountOffset, 3);
    const auto path = folder.write("check.bin", bytes);
    Editor editor;
    RecordingFeedback feedback;
    QVERIFY(editor.open(path).status == OpenStatus::Opened);
    // The hit at index 1 comes before the scan reaches the record that is not there.
    QCOMPARE(editor.findNpIndex(5, false, feedback), std::optional<std::int32_t>(1));
    QVERIFY(!editor.findNpIndex(6, false, feedback));
    QVERIFY(feedback.messages().empty());
}

// The searches start one past the point on show. Combo entries used here: 2 is 0x8001, 5 is
// 0x0004, 6 is 0x1004 and 7 is 0x1804.
void Search::typeSearch_data() {
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("expectedIndex"); ///< -1: nothing
    // types per index: 0x0004, 0x1004, 0x8001, 0x0004, 0x1804
    QTest::newRow("index 0 is never a result") << 5 << 0 << 3;
    // Index 1 is on show and 2 holds 0x8001, so 3 is the first match; the whole code is compared,
    // not its low bits.
    QTest::newRow("0x1004 is not 0x0004") << 5 << 1 << 3;
    QTest::newRow("0x1004 under its own entry") << 6 << 0 << 1;
    QTest::newRow("negative code in all 16 bits") << 2 << 0 << 2;
    QTest::newRow("the last point is found") << 7 << 3 << 4;
    QTest::newRow("last point on show") << 7 << 4 << -1;
    // The one 0x1004 stands at index 1, behind the point on show.
    QTest::newRow("no wrap to the start") << 6 << 2 << -1;
    QTest::newRow("nothing chosen") << -1 << 0 << -1;
    QTest::newRow("index past the list") << 13 << 0 << -1;
}

void Search::typeSearch() {
    QFETCH(int, comboIndex);
    QFETCH(int, shown);
    QFETCH(int, expectedIndex);
    Session s(
        {withType(0x0004), withType(0x1004), withType(0x8001), withType(0x0004), withType(0x1804)},
        shown);
    const auto found = s.editor.findNextTypeIndex(comboIndex);
    if (expectedIndex < 0) {
        QVERIFY(!found);
    } else {
        QCOMPARE(found, std::optional<std::int32_t>(expectedIndex));
    }
}

// Pressing the button again steps on from the point just found; after the last one
// of that type every press does nothing.
void Search::typeSearchStepsOnAndStopsAtTheEnd() {
    Session s(
        {withType(0x0008), withType(0x0001), withType(0x0008), withType(0x0002), withType(0x0008)});
    std::vector<std::int32_t> found;
    for (int press = 0; press < 4; ++press) {
        if (auto index = s.editor.findNextTypeIndex(9)) {
            found.push_back(*index);
            // Moves the start of the next search. Without it each press would find index 2 again.
            s.editor.showIndex(*index);
        } else {
            found.push_back(-1);
        }
    }
    // From point 0 the presses give 2, then 4, then nothing twice; point 0 has the type too but is
    // behind the start.
    QCOMPARE(found, (std::vector<std::int32_t>{2, 4, -1, -1}));
    QCOMPARE(s.editor.currentPoint(), 4);
    QCOMPARE(s.editor.buffers().pointBuffer, withType(0x0008));
}

void Search::noDocumentDoesNothing() {
    Editor editor;
    RecordingFeedback feedback;
    // Without an open file even a miss is silent, unlike the miss in an open file, which gives a
    // message.
    QVERIFY(!editor.findNpIndex(0, false, feedback));
    QVERIFY(!editor.findNextTypeIndex(0));
    QVERIFY(feedback.messages().empty());
    QCOMPARE(editor.buffers().pointBuffer, PointRecord{});
}

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(Search)
#include "search.moc"
