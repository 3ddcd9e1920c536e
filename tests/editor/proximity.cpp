/*
 * Tests the editor's search for the next point near a typed x and z. The helpers write a small
 * check.bin into a temporary folder, open it and put one point on show; the search runs forward
 * from the point after that one and returns an index, while a recorder collects the messages.
 * Together the cases fix the order of the checks: the range first, then whether the last point is
 * on show, then x and z. A bad value or an unreadable record ends the search silently, while
 * running out of points gives one message.
 */
#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace trovela;
using namespace trovela::test;

namespace {

using Coordinates = QList<QPointF>; // x and z of each point; y is set apart

/// A check.bin of the given points (x, z), each with y = 0.
Bytes fileOf(const Coordinates& points) {
    std::vector<FixturePoint> fixture;
    for (const auto& p : points) {
        // QPointF has no z, so its y() carries it here. The empty braces give the point no links.
        fixture.push_back({point(static_cast<float>(p.x()), 0, static_cast<float>(p.y())), {}});
    }
    return buildFile(fixture);
}

/// An editor with the file open and point `onShow` shown.
struct Opened {
    // Declared before the editor, so it is destroyed after it: the folder outlasts the editor that
    // has a file in it open.
    TempFolder folder;
    Editor editor;
    explicit Opened(const Bytes& bytes, std::int32_t onShow = 0) {
        auto outcome = editor.open(folder.write("check.bin", bytes));
        QVERIFY(outcome.status == OpenStatus::Opened);
        editor.showIndex(onShow);
    }
};

// Marks an empty box in the data tables, whose columns are plain doubles and cannot hold an empty
// optional.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Turns the marker back into an empty optional. It needs isnan because NaN compares unequal even
// to itself. Infinity passes through as a value, so the editor itself has to refuse it.
std::optional<double> box(double value) {
    return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

} // namespace

class Proximity : public QObject {
    Q_OBJECT
  private slots:
    void matchesStrictlyWithinTheRoundedRange_data();
    void matchesStrictlyWithinTheRoundedRange();
    void stepsForwardWithoutWrapping();
    void lastPointOnShowGivesTheMessageWithoutReadingTheBoxes_data();
    void lastPointOnShowGivesTheMessageWithoutReadingTheBoxes();
    void failuresAreQuiet_data();
    void failuresAreQuiet();
    void pointBufferHoldsTheLastRecordScanned();
    void fileShorterThanItsCountFindsWhatExists();
};

// Point, typed values and range are each rounded to a whole number, halves to the even neighbour,
// and then both the x and the z difference must be smaller than the range. The rows sit on either
// side of that limit.
void Proximity::matchesStrictlyWithinTheRoundedRange_data() {
    QTest::addColumn<double>("pointX");
    QTest::addColumn<double>("pointZ");
    QTest::addColumn<double>("inputX");
    QTest::addColumn<double>("inputZ");
    QTest::addColumn<double>("range");
    QTest::addColumn<bool>("found");
    QTest::newRow("109.4 rounds to 109") << 109.4 << 100.0 << 100.0 << 100.0 << 10.0 << true;
    QTest::newRow("109.6 rounds to 110") << 109.6 << 100.0 << 100.0 << 100.0 << 10.0 << false;
    QTest::newRow("110.4 rounds to 110") << 110.4 << 100.0 << 100.0 << 100.0 << 10.0 << false;
    // The tie goes down to the even 90, which is 10 away and so not below 10. Rounding halves up
    // would give 91, 9 away, and a match.
    QTest::newRow("90.5 rounds to 90") << 90.5 << 100.0 << 100.0 << 100.0 << 10.0 << false;
    QTest::newRow("91.5 rounds to 92") << 91.5 << 100.0 << 100.0 << 100.0 << 10.0 << true;
    QTest::newRow("z 109.4") << 100.0 << 109.4 << 100.0 << 100.0 << 10.0 << true;
    QTest::newRow("z 90.5") << 100.0 << 90.5 << 100.0 << 100.0 << 10.0 << false;
    QTest::newRow("z far, x equal") << 100.0 << 500.0 << 100.0 << 100.0 << 10.0 << false;
    QTest::newRow("negative side") << -109.4 << -91.5 << -100.0 << -100.0 << 10.0 << true;
    QTest::newRow("-109.5 rounds to -110") << -109.5 << -100.0 << -100.0 << -100.0 << 10.0 << false;
    // A difference of 0 is not smaller than 0, so range 0 matches nothing.
    QTest::newRow("range 0: even the same place")
        << 100.0 << 100.0 << 100.0 << 100.0 << 0.0 << false;
    QTest::newRow("range 1: equal after rounding")
        << 100.4 << 99.6 << 100.0 << 100.0 << 1.0 << true;
    QTest::newRow("range 1: one apart") << 101.0 << 100.0 << 100.0 << 100.0 << 1.0 << false;
    // The typed values are rounded too: 100.5 is 100, so 110 lies 10 away.
    QTest::newRow("input 100.5 rounds to 100") << 110.0 << 100.0 << 100.5 << 100.0 << 10.0 << false;
    QTest::newRow("input 101.5 rounds to 102") << 110.0 << 100.0 << 101.5 << 100.0 << 10.0 << true;
    // The tie goes to 10, and 110 is exactly 10 away. Rounded up to 11, the range would take the
    // point in.
    QTest::newRow("range 10.5 rounds to 10") << 110.0 << 100.0 << 100.0 << 100.0 << 10.5 << false;
    QTest::newRow("range 9.5 rounds to 10") << 109.0 << 100.0 << 100.0 << 100.0 << 9.5 << true;
    // The largest range accepted. Both differences are 254, so the straight distance is about 359:
    // the match shows that each axis is tested alone, a square and not a circle.
    QTest::newRow("range 255") << 354.0 << -154.0 << 100.0 << 100.0 << 255.0 << true;
}

void Proximity::matchesStrictlyWithinTheRoundedRange() {
    QFETCH(double, pointX);
    QFETCH(double, pointZ);
    QFETCH(double, inputX);
    QFETCH(double, inputZ);
    QFETCH(double, range);
    QFETCH(bool, found);
    // Point 0 is on show; the candidate is point 2, after a far one.
    Opened opened(fileOf({{100, 100}, {5000, 5000}, {pointX, pointZ}}));
    RecordingFeedback feedback;
    auto index = opened.editor.findNearbyIndex({inputX, inputZ, range}, feedback);
    if (found) {
        // In many rows point 0 is in range as well; getting 2 shows that the point on show is
        // passed over.
        QCOMPARE(index, std::optional<std::int32_t>(2));
        QVERIFY(feedback.messages().empty());
    } else {
        QCOMPARE(index, std::nullopt);
        // Checked before the element is read: a failed QCOMPARE leaves the function, so
        // messages()[0] is not reached on an empty list.
        QCOMPARE(feedback.messages().size(), std::size_t(1));
        QCOMPARE(feedback.messages()[0].caption, std::string("Point not found"));
        QCOMPARE(feedback.messages()[0].body, std::string());
    }
}

void Proximity::stepsForwardWithoutWrapping() {
    // Points 0, 2 and 4 lie near (10, 20), and Y plays no part however large.
    std::vector<FixturePoint> points{{point(10, 0, 20), {}},
                                     {point(900, 0, 20), {}},
                                     {point(11, 1e6f, 21), {}},
                                     {point(10, 0, 900), {}},
                                     {point(9, -1e6f, 19), {}}};
    Opened opened(buildFile(points));
    RecordingFeedback feedback;
    // Points 2 and 4 are 1 away on both axes. Point 1 fails on x alone (890 away) and point 3 on z
    // alone (880 away).
    const ProximityInput near{10.0, 20.0, 5.0};

    auto first = opened.editor.findNearbyIndex(near, feedback);
    QCOMPARE(first, std::optional<std::int32_t>(2)); // the one on show is skipped
    // The search begins after the point on show, so the hit has to be shown before the next call:
    // from 2 it passes 3 and reaches 4.
    opened.editor.showIndex(*first);
    auto second = opened.editor.findNearbyIndex(near, feedback);
    QCOMPARE(second, std::optional<std::int32_t>(4));
    opened.editor.showIndex(*second);
    QVERIFY(feedback.messages().empty());

    auto third = opened.editor.findNearbyIndex(near, feedback);
    QCOMPARE(third, std::nullopt); // no wrap to point 0
    // The recorder is shared by all three searches, so a count of 1 belongs to the third alone.
    QCOMPARE(feedback.messages().size(), std::size_t(1));
    QCOMPARE(opened.editor.currentPoint(), 4);
}

void Proximity::lastPointOnShowGivesTheMessageWithoutReadingTheBoxes_data() {
    QTest::addColumn<char>("language");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("z");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Russian") << 'r' << 1.0 << 2.0 << QString("Точка не найдена");
    // The same empty X stays silent when point 0 of several is on show (see failuresAreQuiet). The
    // message here shows that the last-point check comes before x and z are looked at.
    QTest::newRow("English, X no number") << 'e' << notANumber << 2.0 << QString("Point not found");
    QTest::newRow("French, neither a number")
        << 'f' << notANumber << notANumber << QString("Introuvable");
}

void Proximity::lastPointOnShowGivesTheMessageWithoutReadingTheBoxes() {
    QFETCH(char, language);
    QFETCH(double, x);
    QFETCH(double, z);
    QFETCH(QString, caption);
    // Both points lie at (1, 2) and the second is on show, so in the Russian row only point 0,
    // behind it, would match. The range stays a valid 10 in each row because a bad one would
    // silence the message.
    Opened opened(fileOf({{1, 2}, {1, 2}}), 1);
    opened.editor.setLanguageCode(language);
    RecordingFeedback feedback;
    QCOMPARE(opened.editor.findNearbyIndex({box(x), box(z), 10.0}, feedback), std::nullopt);
    QCOMPARE(feedback.messages().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(feedback.messages()[0].caption), caption);
    QCOMPARE(feedback.messages()[0].body, std::string());
}

void Proximity::failuresAreQuiet_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("range");
    QTest::addColumn<int>("onShow");
    QTest::newRow("range no number") << 1.0 << 2.0 << notANumber << 0;
    QTest::newRow("range negative") << 1.0 << 2.0 << -1.0 << 0;
    QTest::newRow("range 256") << 1.0 << 2.0 << 256.0 << 0;
    // The limit is applied after rounding: 255.5 is a tie and goes to the even 256, one too many.
    QTest::newRow("range 255.5 rounds to 256") << 1.0 << 2.0 << 255.5 << 0;
    // With a valid range this would give the "not found" message, since point 2 is the last. The
    // silence shows that the range is checked first.
    QTest::newRow("invalid range, last point on show") << 1.0 << 2.0 << 300.0 << 2;
    QTest::newRow("X no number") << notANumber << 2.0 << 10.0 << 0;
    QTest::newRow("Z no number") << 1.0 << notANumber << 10.0 << 0;
    QTest::newRow("X infinite") << std::numeric_limits<double>::infinity() << 2.0 << 10.0 << 0;
}

void Proximity::failuresAreQuiet() {
    QFETCH(double, x);
    QFETCH(double, z);
    QFETCH(double, range);
    QFETCH(int, onShow);
    // All three points match (1, 2), so with good input and point 0 on show the search would
    // succeed; an empty result there comes from the bad value.
    Opened opened(fileOf({{1, 2}, {1, 2}, {1, 2}}), onShow);
    RecordingFeedback feedback;
    QCOMPARE(opened.editor.findNearbyIndex({box(x), box(z), box(range)}, feedback), std::nullopt);
    QVERIFY(feedback.messages().empty());
    QCOMPARE(opened.editor.currentPoint(), onShow);
}

// A failed search leaves a trace: the shared point buffer keeps the last record it read. Points 1
// to 3 are 500 or more away in x, so the scan runs to the end, and z 7 tells the last record from
// the others.
void Proximity::pointBufferHoldsTheLastRecordScanned() {
    Opened opened(fileOf({{0, 0}, {500, 0}, {600, 0}, {700, 7}}));
    RecordingFeedback feedback;
    QCOMPARE(opened.editor.findNearbyIndex({0.0, 0.0, 10.0}, feedback), std::nullopt);
    QCOMPARE(feedback.messages().size(), std::size_t(1));
    QCOMPARE(opened.editor.buffers().pointBuffer, point(700, 0, 7));

    // Without a document nothing is read or shown.
    Editor idle;
    QCOMPARE(idle.findNearbyIndex({0.0, 0.0, 10.0}, feedback), std::nullopt);
    // Still the one message of the first search, as the recorder is the same.
    QCOMPARE(feedback.messages().size(), std::size_t(1));
}

void Proximity::fileShorterThanItsCountFindsWhatExists() {
    // The header claims four points; the last one and a half records are cut off.
    Bytes bytes = fileOf({{0, 0}, {50, 50}, {0, 0}, {0, 0}});
    // Cuts off record 3 and the last 15 bytes of record 2, so only records 0 and 1 are whole.
    bytes.resize(static_cast<std::size_t>(pointOffset(3) - 15));
    Opened opened(bytes);
    RecordingFeedback feedback;
    // Point 1 matches before the scan gets to the cut. The next search passes it, 50 away, and
    // runs into record 2, which would match if it could be read.
    QCOMPARE(opened.editor.findNearbyIndex({50.0, 50.0, 10.0}, feedback),
             std::optional<std::int32_t>(1));
    // The search past the readable records fails quietly instead of reporting "not found".
    QCOMPARE(opened.editor.findNearbyIndex({0.0, 0.0, 10.0}, feedback), std::nullopt);
    QVERIFY(feedback.messages().empty());
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(Proximity)
#include "proximity.moc"
