// The insertion on in-memory images: where the record and its slots go, which targets
// rise, and the links and state of each route step.

#include "waypoint/insertion.h"

#include "support/fixtures.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

// Builds small point images in memory, runs insertPoint on them and compares the outcome with
// images written out by hand. Chain carries the image, the state and the point count from one
// insertion to the next, so a Start can be followed by Middle, End or Np steps that rely on what
// the step before remembered. Offsets are checked against firstLinkOf, which works them out again
// from the decoded image instead of trusting the stored state. Table-driven tests take their rows
// from a matching _data slot, and each test builds its own chain, so none depends on the order in
// which they run.
Q_DECLARE_METATYPE(trovela::InsertionState)
Q_DECLARE_METATYPE(trovela::InsertionRefusal)

namespace {

// Differs from the 1 and 2 of the fixture links and from the distances the route tests work out
// (0, 4, 10, 15, 20), so a 7 in an image can only have come from the link buffer.
constexpr float bufferDistance = 7.0f;

// The slot a new point gets before its link is known: link type 255 and the distance left in the
// buffer. The target starts at 0 and rises like any other, so it is 1 when the new point itself
// takes index 0.
LinkRecord ph(std::int16_t target = 0) {
    return {target, 255, bufferDistance};
}

/// Three points at x 10, 20, 30 whose links lead among them.
std::vector<FixturePoint> threePoints() {
    // The distances 1 and 2 deliberately disagree with the X gaps of 10: a step that recalculated
    // links it should only renumber would change them. The link block starts at 8 + 3 * 30 = 98
    // and holds 1 + 2 + 1 slots, so the image is 130 bytes long.
    return {{point(10), {{1, 1, 1.0f}}},
            {point(20), {{0, 1, 1.0f}, {2, 1, 2.0f}}},
            {point(30), {{1, 1, 2.0f}}}};
}

InsertionState readyState() {
    InsertionState s;
    s.options = RouteOptions::ready();
    // Target 5 and link type 3 must not show up in a new slot; only the distance is taken over, as
    // ph() expects.
    s.linkBuffer = {5, 3, bufferDistance};
    return s;
}

/// One step on an image, as the editor chains them.
struct Chain {
    // The count has to agree with the image's own point count, because insertPoint receives it
    // separately.
    Bytes image;
    InsertionState state = readyState();
    std::int32_t count = 0;

    InsertionResult add(PointKind kind, RoutePosition position, double x, double y = 0,
                          double z = 0) {
        // The coordinates go in twice, rounded to float and as the full doubles.
        InsertionInput in{count,
                          kind,
                          position,
                          static_cast<float>(x),
                          static_cast<float>(y),
                          static_cast<float>(z),
                          x,
                          y,
                          z};
        auto result = insertPoint(image, in, state);
        // A refused step leaves image, state and count as they were; only a successful one moves
        // all three on together.
        if (result) {
            image = result->image;
            state = result->state;
            ++count;
        }
        return result;
    }
};

Chain chainOn(const std::vector<FixturePoint>& points) {
    return {buildFile(points), readyState(), static_cast<std::int32_t>(points.size())};
}

/// First link offset of point k in an image, summed afresh.
std::int64_t firstLinkOf(const Bytes& image, std::int32_t k) {
    // Slots lie in point order, so those of point k follow the links of all points before it. For
    // k = 2 in threePoints() that is 98 + 8 * (1 + 2) = 122.
    const auto points = decodeFile(image);
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < k; ++i) {
        sum += points[static_cast<std::size_t>(i)].record.linkCount;
    }
    return linkBlockOffset(static_cast<std::int64_t>(points.size())) + 8 * sum;
}

} // namespace

// Qt Test calls the private slots; one whose name ends in _data fills the table for its namesake,
// which then runs once per row.
class InsertionTest : public QObject {
    Q_OBJECT
  private slots:
    void singleInsertionLayout_data();
    void singleInsertionLayout();
    void npInsertionLeavesRouteAlone();
    void routeStepLinksBothPoints_data();
    void routeStepLinksBothPoints();
    void eachStepUsesItsOwnType();
    void npInsideOpenRouteKeepsTheRememberedPoint_data();
    void npInsideOpenRouteKeepsTheRememberedPoint();
    void refusals_data();
    void refusals();
    void trailingPartialSlotIsLeftAsItIs();
    void eachStepsRecordTakesTheImageBack();
};

void InsertionTest::singleInsertionLayout_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index");
    QTest::addColumn<Bytes>("expected");
    // Kinds and positions travel through the tables as int and are cast back in the test.
    const auto ped = int(PointKind::Pedestrian);
    const auto base = buildFile(threePoints());

    // Every target rises, the placeholder's 0 too.
    QTest::newRow("below every point") << base << ped << 5.0 << 0
                                       << buildFile({{addedRecord(1, 5, 1), {ph(1)}},
                                                     {point(10), {{2, 1, 1.0f}}},
                                                     {point(20), {{1, 1, 1.0f}, {3, 1, 2.0f}}},
                                                     {point(30), {{2, 1, 2.0f}}}});
    // The scan stops only at a strictly greater X, so 20 passes the point at 20 and stops at 30,
    // giving index 2. Only targets of 2 and above rise: the link 1 -> 2 becomes 1 -> 3, while the
    // placeholder's 0 stays.
    QTest::newRow("equal to point 1 goes after it")
        << base << ped << 20.0 << 2
        << buildFile({{point(10), {{1, 1, 1.0f}}},
                      {point(20), {{0, 1, 1.0f}, {3, 1, 2.0f}}},
                      {addedRecord(1, 20, 1), {ph()}},
                      {point(30), {{1, 1, 2.0f}}}});
    // The kind decides the record's type, here 2, but not the open slot, which has link type 255
    // whatever the kind. The slot goes in after three links, at 128 + 8 * 3 = 152.
    QTest::newRow("in between") << base << int(PointKind::Bars) << 25.0 << 2
                                << buildFile({{point(10), {{1, 1, 1.0f}}},
                                              {point(20), {{0, 1, 1.0f}, {3, 1, 2.0f}}},
                                              {addedRecord(2, 25, 1), {ph()}},
                                              {point(30), {{1, 1, 2.0f}}}});
    // Appended: the slot follows every link, no target changes.
    QTest::newRow("equal to the last point")
        << base << int(PointKind::Techno) << 30.0 << 3
        << buildFile({{point(10), {{1, 1, 1.0f}}},
                      {point(20), {{0, 1, 1.0f}, {2, 1, 2.0f}}},
                      {point(30), {{1, 1, 2.0f}}},
                      {addedRecord(4, 30, 1), {ph()}}});
    // No greater X is found, so the scan runs out and the new index equals the old count, 3.
    QTest::newRow("above the last point") << base << ped << 1e6 << 3
                                          << buildFile({{point(10), {{1, 1, 1.0f}}},
                                                        {point(20), {{0, 1, 1.0f}, {2, 1, 2.0f}}},
                                                        {point(30), {{1, 1, 2.0f}}},
                                                        {addedRecord(1, 1e6f, 1), {ph()}}});
    // No slot; the link block simply starts 30 bytes later.
    QTest::newRow("N.P. point") << base << int(PointKind::Np) << 15.0 << 1
                                << buildFile({{point(10), {{2, 1, 1.0f}}},
                                              {addedRecord(16, 15, 0), {}},
                                              {point(20), {{0, 1, 1.0f}, {3, 1, 2.0f}}},
                                              {point(30), {{2, 1, 2.0f}}}});
    // The scan stops at the first greater x, whatever the order of the file.
    QTest::newRow("unsorted file")
        << buildFile({{point(30), {{1, 1, 1.0f}}}, {point(10), {}}}) << ped << 20.0 << 0
        << buildFile(
               {{addedRecord(1, 20, 1), {ph(1)}}, {point(30), {{2, 1, 1.0f}}}, {point(10), {}}});
    // Points without links: the slot goes where the sum of counts puts it.
    QTest::newRow("points without links")
        << buildFile({{point(10), {}}, {point(20), {}}, {point(30), {{0, 1, 1.0f}}}}) << ped << 25.0
        << 2
        << buildFile({{point(10), {}},
                      {point(20), {}},
                      {addedRecord(1, 25, 1), {ph()}},
                      {point(30), {{0, 1, 1.0f}}}});
}

void InsertionTest::singleInsertionLayout() {
    QFETCH(Bytes, file);
    QFETCH(int, kind);
    QFETCH(double, x);
    QFETCH(int, index);
    QFETCH(Bytes, expected);
    // The count comes from the decoded file, since the rows have different numbers of points.
    Chain chain{file, readyState(), static_cast<std::int32_t>(decodeFile(file).size())};
    auto result = chain.add(PointKind(kind), RoutePosition::Start, x);
    QVERIFY(result.ok());
    QCOMPARE(result->newIndex, index);
    QVERIFY2(result->image == expected, imageDifference(result->image, expected));
    // This holds for the N.P. row too, which has no slot: the offset is where its links would
    // begin, 128 + 8 * 1 = 136 for index 1 of four points.
    QCOMPARE(result->firstLinkOffset, firstLinkOf(expected, index));
    QCOMPARE(result->beep, false);
    QCOMPARE(result->routeCompleted, false);
}

void InsertionTest::npInsertionLeavesRouteAlone() {
    auto chain = chainOn(threePoints());
    // The options are still ready(), so no route is open. The N.P. point takes index 0, ahead of
    // the remembered index 2, yet index and offset must stay 2 and 76; with an open route they
    // would follow their point, as npInsideOpenRouteKeepsTheRememberedPoint checks.
    chain.state.route = {2, 76, 1, 2, 3, false};
    const auto before = chain.state;
    // Middle is not enabled in this state, but that does not refuse an N.P. point: the position
    // matters only for route steps.
    auto result = chain.add(PointKind::Np, RoutePosition::Middle, 5);
    QVERIFY(result.ok());
    QCOMPARE(result->record.linkCount2, std::uint8_t(0));
    QCOMPARE(result->state.options, before.options);
    QCOMPARE(result->state.route.prevIndex, 2);
    QCOMPARE(result->state.route.prevFirstLinkOffset, 76);
    // The pass read every slot through the buffer: it holds the last one, raised.
    QCOMPARE(result->state.linkBuffer, (LinkRecord{2, 1, 2.0f}));
}

void InsertionTest::routeStepLinksBothPoints_data() {
    QTest::addColumn<double>("startX");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("startIndex"); // the Start point's index after the second step
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<float>("distance");
    QTest::addColumn<bool>("beep");
    const int middle = int(RoutePosition::Middle);
    const int end = int(RoutePosition::End);
    QTest::newRow("middle after the previous point")
        << 15.0 << middle << 25.0 << 1 << 3 << 10.f << false;
    // Start takes index 2 at X 25. The step at X 5 goes in at 0 and pushes Start to 3, so the link
    // written into Start's slot must be found at its new place.
    QTest::newRow("middle before the previous point")
        << 25.0 << middle << 5.0 << 3 << 0 << 20.f << false;
    // Equal X puts the second point after the first, at index 3, and the distance between them is
    // 0.
    QTest::newRow("middle at the previous point's x")
        << 20.0 << middle << 20.0 << 2 << 3 << 0.f << false;
    QTest::newRow("end after the previous point") << 15.0 << end << 25.0 << 1 << 3 << 10.f << true;
    // Among these rows the beep is expected only when an End lands after the previous point; this
    // one goes in before it and stays silent.
    QTest::newRow("end before the previous point") << 25.0 << end << 5.0 << 3 << 0 << 20.f << false;
    QTest::newRow("end below everything") << 5.0 << end << 1.0 << 1 << 0 << 4.f << false;
}

void InsertionTest::routeStepLinksBothPoints() {
    QFETCH(double, startX);
    QFETCH(int, position);
    QFETCH(double, x);
    QFETCH(int, startIndex);
    QFETCH(int, newIndex);
    QFETCH(float, distance);
    QFETCH(bool, beep);
    auto chain = chainOn(threePoints());
    auto start = chain.add(PointKind::Pedestrian, RoutePosition::Start, startX);
    QVERIFY(start.ok());
    // A Start opens the route and makes itself the remembered point; the offset remembered is that
    // of its placeholder slot, which the next step fills.
    QCOMPARE(start->state.options, RouteOptions::routeOpen(RoutePosition::Middle));
    QCOMPARE(start->state.route.prevIndex, start->newIndex);
    QCOMPARE(start->state.route.prevFirstLinkOffset, start->firstLinkOffset);
    QCOMPARE(start->state.route.middleAdded, false);
    QCOMPARE(start->state.route.prevX, float(startX));

    const auto pos = RoutePosition(position);
    auto step = chain.add(PointKind::Pedestrian, pos, x);
    QVERIFY(step.ok());
    QCOMPARE(step->newIndex, newIndex);
    QCOMPARE(step->beep, beep);
    const auto points = decodeFile(chain.image);
    QCOMPARE(points.size(), std::size_t(5));
    const auto& startPoint = points[std::size_t(startIndex)];
    const auto& newPoint = points[std::size_t(newIndex)];
    QCOMPARE(startPoint.record.x, float(startX));
    // The placeholder {0, 255, 7} has been overwritten in place with the link to the new point;
    // Start gains no second slot.
    QCOMPARE(startPoint.links.at(0), (LinkRecord{std::int16_t(newIndex), 1, distance}));
    // The three old points keep their links, each to the same point as before.
    std::vector<int> old;
    // Collects the indices of the original points in file order. With Start at 1 and the new point
    // at 3 they are 0, 2 and 4, so the old link 0 -> 1 must now read 0 -> 2.
    for (int k = 0; k < 5; ++k) {
        if (k != startIndex && k != newIndex) {
            old.push_back(k);
        }
    }
    QCOMPARE(points[std::size_t(old[0])].links,
             (std::vector<LinkRecord>{{std::int16_t(old[1]), 1, 1.0f}}));
    QCOMPARE(points[std::size_t(old[1])].links,
             (std::vector<LinkRecord>{{std::int16_t(old[0]), 1, 1.0f},
                                      {std::int16_t(old[2]), 1, 2.0f}}));
    if (pos == RoutePosition::Middle) {
        // A Middle point gets two slots, an open one towards the next step and a link back. The
        // open slot comes first, so the remembered first link offset points straight at it.
        QCOMPARE(newPoint.record.linkCount, std::uint8_t(2));
        QCOMPARE(newPoint.record.linkCount2, std::uint8_t(2));
        // The forward slot waits for the next step; its placeholder rose with the rest.
        QCOMPARE(newPoint.links.at(0), (LinkRecord{std::int16_t(newIndex == 0 ? 1 : 0), 255,
                                                   start->state.linkBuffer.distance}));
        QCOMPARE(newPoint.links.at(1), (LinkRecord{std::int16_t(startIndex), 1, distance}));
        QCOMPARE(step->state.options, RouteOptions::routeOpen(RoutePosition::Middle));
        QCOMPARE(step->state.route.prevIndex, newIndex);
        // Counted in the five-point image: for Start at 1 and the new point at 3 it is 158 + 8 *
        // (1 + 1 + 2) = 190.
        QCOMPARE(step->state.route.prevFirstLinkOffset, firstLinkOf(chain.image, newIndex));
        QCOMPARE(step->state.route.middleAdded, true);
        QCOMPARE(step->routeCompleted, false);
        QCOMPARE(step->state.linkBuffer, newPoint.links.at(1));
    } else {
        // An End needs no open slot, so its only link leads back. The options return to ready(),
        // which closes the route.
        QCOMPARE(newPoint.record.linkCount, std::uint8_t(1));
        QCOMPARE(newPoint.links.at(0), (LinkRecord{std::int16_t(startIndex), 1, distance}));
        QCOMPARE(step->state.options, RouteOptions::ready());
        QCOMPARE(step->routeCompleted, true);
        // An End step leaves the remembered point as it was.
        QCOMPARE(step->state.route.prevIndex, start->newIndex);
        // Index and offset still describe the four-point image from before this step. For Start at
        // X 15 the offset stays 128 + 8 = 136, although its slot now lies at 158 + 8 = 166.
        QCOMPARE(step->state.route.prevFirstLinkOffset, start->firstLinkOffset);
    }
}

void InsertionTest::eachStepUsesItsOwnType() {
    auto chain = chainOn(threePoints());
    QVERIFY(chain.add(PointKind::Bars, RoutePosition::Start, 12).ok());           // index 1
    // Both links made by a step carry that step's type, not the type of the point they start from:
    // the link from the Bars point to this one has type 4, and so has the link back.
    QVERIFY(chain.add(PointKind::Techno, RoutePosition::Middle, 22).ok());        // index 3
    // Y 3 and Z 4 bring all three axes into the distance: sqrt(10 * 10 + 3 * 3 + 4 * 4) =
    // sqrt(125).
    QVERIFY(chain.add(PointKind::Pedestrian, RoutePosition::End, 32, 3, 4).ok()); // index 5
    const auto points = decodeFile(chain.image);
    QCOMPARE(points[1].record.type, std::int16_t(2));
    QCOMPARE(points[3].record.type, std::int16_t(4));
    QCOMPARE(points[5].record.type, std::int16_t(1));
    QCOMPARE(points[1].links, (std::vector<LinkRecord>{{3, 4, 10.0f}}));
    QCOMPARE(points[3].links,
             (std::vector<LinkRecord>{{5, 1, float(std::sqrt(125.0))}, {1, 4, 10.0f}}));
    QCOMPARE(points[5].links, (std::vector<LinkRecord>{{3, 1, float(std::sqrt(125.0))}}));
}

void InsertionTest::npInsideOpenRouteKeepsTheRememberedPoint_data() {
    QTest::addColumn<double>("npX");
    QTest::newRow("N.P. before the remembered point") << 5.0;
    // The N.P. point goes after the remembered one because their X is equal, so the remembered
    // index stays 2.
    QTest::newRow("N.P. at the remembered point's x") << 25.0;
    QTest::newRow("N.P. after the remembered point") << 28.0;
    QTest::newRow("N.P. after everything") << 50.0;
}

void InsertionTest::npInsideOpenRouteKeepsTheRememberedPoint() {
    QFETCH(double, npX);
    auto chain = chainOn(threePoints());
    QVERIFY(chain.add(PointKind::Pedestrian, RoutePosition::Start, 25).ok());
    QVERIFY(chain.add(PointKind::Np, RoutePosition::Middle, npX).ok());
    auto points = decodeFile(chain.image);
    int startIndex = 0;
    // X alone would not do, since in one row the N.P. point also lies at 25; the type tells them
    // apart. The loop has no bound and relies on the Start point being in the image.
    while (points[std::size_t(startIndex)].record.type != 1 ||
           points[std::size_t(startIndex)].record.x != 25.0f) {
        ++startIndex;
    }
    QCOMPARE(chain.state.route.prevIndex, startIndex);
    // An N.P. point adds no slot, so three links precede the open slot in every row and only the
    // extra record shifts it: from 128 + 24 = 152 to 158 + 24 = 182, whether or not the index
    // changed.
    QCOMPARE(chain.state.route.prevFirstLinkOffset, firstLinkOf(chain.image, startIndex));

    // The End closes the route through the remembered slot, so a stale offset would damage another
    // link. Its index varies: 4 when the N.P. point lies at 50, otherwise 5.
    auto end = chain.add(PointKind::Pedestrian, RoutePosition::End, 40);
    QVERIFY(end.ok());
    points = decodeFile(chain.image);
    QCOMPARE(points[std::size_t(startIndex)].links,
             (std::vector<LinkRecord>{{std::int16_t(end->newIndex), 1, 15.0f}}));
    QCOMPARE(points[std::size_t(end->newIndex)].links,
             (std::vector<LinkRecord>{{std::int16_t(startIndex), 1, 15.0f}}));
}

void InsertionTest::refusals_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position");
    QTest::addColumn<InsertionState>("state");
    QTest::addColumn<InsertionRefusal>("error");
    const auto base = buildFile(threePoints());
    const int start = int(RoutePosition::Start);
    const int middle = int(RoutePosition::Middle);
    const auto malformed = InsertionRefusal::Malformed;

    // The image still holds three points, so the count passed in has to bring about this refusal,
    // and it must come out as Full rather than Malformed.
    QTest::newRow("full file") << base << layout::maxBrowsablePoints << start << readyState()
                               << InsertionRefusal::Full;
    // The new point takes index 0, so every target rises, and 32767 + 1 does not fit the 16-bit
    // target.
    QTest::newRow("a target that would pass 32767")
        << buildFile({{point(10), {{32767, 1, 1.0f}}}}) << 1 << start << readyState()
        << InsertionRefusal::TargetTooLarge;
    QTest::newRow("no points") << buildFile({}) << 0 << start << readyState()
                               << InsertionRefusal::NoPoints;
    Bytes shortRecords = base;
    // Keeps the header and two of the three records.
    shortRecords.resize(8 + 30 * 2);
    QTest::newRow("records past the end")
        << shortRecords << 3 << start << readyState() << malformed;
    Bytes shortLinks = base;
    // One byte less cuts into the last slot that the link counts claim. Extra bytes after the last
    // slot are accepted instead, see trailingPartialSlotIsLeftAsItIs.
    shortLinks.pop_back();
    QTest::newRow("links past the end") << shortLinks << 3 << start << readyState() << malformed;
    QTest::newRow("count above the header's") << base << 4 << start << readyState() << malformed;
    QTest::newRow("middle while disabled")
        << base << 3 << middle << readyState() << InsertionRefusal::RouteStepDisabled;
    // As loaded, every option is enabled but nothing is remembered yet: the slot of
    // the zeroed state lies in the point table.
    InsertionState asLoaded;
    QTest::newRow("route slot outside the link block")
        << base << 3 << middle << asLoaded << malformed;
    InsertionState stale = readyState();
    stale.options = RouteOptions::routeOpen(RoutePosition::Middle);
    // Offset 80 lies before the link block at 98 as well, but the row expects the index, 7 in a
    // file of three points, to decide the refusal.
    stale.route = {7, 80, 0, 0, 0, false};
    QTest::newRow("remembered index beyond the file")
        << base << 3 << middle << stale << InsertionRefusal::NoPreviousPoint;
    InsertionState far = stale;
    // The index is valid here, so only the offset, far past the 130 bytes of the image, can cause
    // the refusal.
    far.route = {1, 1000, 0, 0, 0, false};
    QTest::newRow("remembered slot past the end") << base << 3 << middle << far << malformed;
    InsertionState huge = stale;
    // Against the new point's X of -3e38 the difference is 6e38, above the float32 maximum of
    // about 3.4e38.
    huge.route = {1, 76, 3e38f, 3e38f, 3e38f, false};
    QTest::newRow("distance beyond float32")
        << base << 3 << middle << huge << InsertionRefusal::DistanceNotFloat32;
}

void InsertionTest::refusals() {
    QFETCH(Bytes, file);
    QFETCH(int, count);
    QFETCH(int, position);
    QFETCH(InsertionState, state);
    QFETCH(InsertionRefusal, error);
    // X -3e38 puts the new point before all others, so every target has to rise. Measured from a
    // remembered point at 0 the distance is 3e38, which still fits float32, so the rows with a bad
    // slot are not refused for their distance first.
    InsertionInput in{count, PointKind::Pedestrian, RoutePosition(position), -3e38f, 0, 0, -3e38, 0,
                      0};
    auto result = insertPoint(file, in, state);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().why, error);
}

void InsertionTest::trailingPartialSlotIsLeftAsItIs() {
    Bytes file = buildFile({{point(10), {{0, 1, 1.0f}}}});
    // Three bytes are too few for an 8-byte slot, so there is no target in them to raise; they
    // must end up unchanged behind the grown link block. The point's link to itself rises from 0
    // to 1.
    file.insert(file.end(), {0, 0, 0});
    Chain chain{file, readyState(), 1};
    auto result = chain.add(PointKind::Pedestrian, RoutePosition::Start, 5);
    QVERIFY(result.ok());
    Bytes expected = buildFile({{addedRecord(1, 5, 1), {ph(1)}}, {point(10), {{1, 1, 1.0f}}}});
    expected.insert(expected.end(), {0, 0, 0});
    QVERIFY2(result->image == expected, imageDifference(result->image, expected));
}

void InsertionTest::eachStepsRecordTakesTheImageBack() {
    // A route back and forth over the points, an N.P. point inside it, and a point
    // before every other: each record undoes its step and redoes it, byte for byte.
    Chain chain = chainOn(threePoints());
    const std::pair<PointKind, RoutePosition> steps[] = {
        {PointKind::Pedestrian, RoutePosition::Start}, {PointKind::Np, RoutePosition::Middle},
        {PointKind::Bars, RoutePosition::Middle},      {PointKind::Techno, RoutePosition::Middle},
        {PointKind::Pedestrian, RoutePosition::End},   {PointKind::Np, RoutePosition::Start}};
    // One X for each entry of steps, in the same order. The new points land at indices 2, 1, 0, 6,
    // 0 and 0, which covers inserting at the front, inside and at the end.
    const double xs[] = {25, 15, 5, 35, 0, -10};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        // Copied first, because a successful add replaces chain.image.
        const Bytes before = chain.image;
        auto result = chain.add(steps[i].first, steps[i].second, xs[i], 1.5, -2);
        QVERIFY(result.ok());
        // Both directions work on copies, so the chain goes on from the image that insertPoint
        // returned and not from a rebuilt one.
        Bytes back = result->image;
        QVERIFY(result->delta.revert(back));
        QVERIFY2(back == before, imageDifference(back, before));
        Bytes forward = before;
        QVERIFY(result->delta.apply(forward));
        QVERIFY2(forward == result->image, imageDifference(forward, result->image));
    }
}

// Runs the tests with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(InsertionTest)
#include "insertion.moc"
