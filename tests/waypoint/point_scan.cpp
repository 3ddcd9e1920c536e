#include "editor/editor.h"
#include "support/fixtures.h"
#include "waypoint/point_search.h"
#include "waypoint/waypoint_file.h"

#include <QTest>
#include <algorithm>

using namespace trovela;
using namespace trovela::test;

// The point table is read in slices of a few thousand records; these files are long
// enough for three slices, so that sums, matches and short files meet slice edges.
class SlicedScans : public QObject {
    Q_OBJECT
  private slots:
    void firstLinkOffsetSumsAcrossSlices_data();
    void firstLinkOffsetSumsAcrossSlices();
    void slicesHoldEveryRecordOnceInOrder_data();
    void slicesHoldEveryRecordOnceInOrder();
    void searchStopsAtTheMatchInAnySlice_data();
    void searchStopsAtTheMatchInAnySlice();
    void fileCutInsideARecordEndsTheScanThere();
    void searchesFindPointsPastTheFirstSlice();
    void npSaveRefusesANumberHeldPastTheFirstSlice();

  private:
    static constexpr int pointCount = 20000;
    /// linkCount of point k: 0 to 3 in turn, so that every prefix has its own sum.
    static int links(int k) { return k % 4; }
    static Bytes bigFile();
};

Bytes SlicedScans::bigFile() {
    std::vector<FixturePoint> points(pointCount);
    for (int k = 0; k < pointCount; ++k) {
        points[k].record = point(static_cast<float>(k), 0, static_cast<float>(k));
        points[k].record.np = static_cast<std::int16_t>(k % 30000 + 1);
        points[k].links.assign(links(k), LinkRecord{0, 1, 1.0f});
    }
    return buildFile(points);
}

void SlicedScans::firstLinkOffsetSumsAcrossSlices_data() {
    QTest::addColumn<int>("k");
    for (int k : {0, 8191, 8192, 8193, 16383, 16384, pointCount - 1}) {
        QTest::newRow(qPrintable(QString::number(k))) << k;
    }
}

void SlicedScans::firstLinkOffsetSumsAcrossSlices() {
    QFETCH(int, k);
    TempFolder folder;
    auto file = WaypointFile::open(folder.write("check.bin", bigFile()), Access::Read);
    QVERIFY(file.ok());
    std::int64_t before = 0;
    for (int i = 0; i < k; ++i) {
        before += links(i);
    }
    auto position = file->firstLinkOffset(k, pointCount);
    QVERIFY(position.ok());
    QCOMPARE(position->firstLinkOffset, linkBlockOffset(pointCount) + 8 * before);
    QCOMPARE(position->point.x, static_cast<float>(k));
}

void SlicedScans::slicesHoldEveryRecordOnceInOrder_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stopAt"); // the visitor ends the scan at this point's record
    QTest::newRow("whole table") << 0 << pointCount << -1;
    QTest::newRow("from the middle of a slice") << 5000 << pointCount - 5000 << -1;
    QTest::newRow("exactly one slice") << 100 << 8192 << -1;
    QTest::newRow("one record past a slice") << 100 << 8193 << -1;
    QTest::newRow("none") << 100 << 0 << -1;
    QTest::newRow("stop in the second slice") << 0 << pointCount << 9000;
    QTest::newRow("stop at the end of a slice") << 0 << pointCount << 8191;
    QTest::newRow("stop at the first record") << 300 << pointCount - 300 << 300;
}

void SlicedScans::slicesHoldEveryRecordOnceInOrder() {
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, stopAt);
    TempFolder folder;
    const Bytes bytes = bigFile();
    auto file = WaypointFile::open(folder.write("check.bin", bytes), Access::Read);
    QVERIFY(file.ok());
    int next = first; // the point whose record should come next
    int slices = 0;
    auto read = file->scanPointSlices(
        first, count, [&](const PointSlice& slice) -> std::optional<std::size_t> {
            ++slices;
            for (std::size_t i = 0; i < slice.size(); ++i) {
                const auto record = slice.record(i);
                if (slice.first() + int(i) != next ||
                    !std::equal(record.begin(), record.end(), bytes.begin() + pointOffset(next))) {
                    return i; // a gap, an overlap or a wrong record: the counts below fail
                }
                if (next++ == stopAt) {
                    return i;
                }
            }
            return std::nullopt;
        });
    QVERIFY(read.ok());
    // Every record once, byte for byte, in file order, and none after the stop.
    const int expected = stopAt < 0 ? first + count : stopAt + 1;
    QCOMPARE(next, expected);
    QCOMPARE(*read, expected - first);
    QCOMPARE(slices, (expected - first + 8191) / 8192);
}

void SlicedScans::searchStopsAtTheMatchInAnySlice_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("target");
    QTest::newRow("first record") << 0 << 0;
    QTest::newRow("last of the first slice") << 0 << 8191;
    QTest::newRow("first of the second slice") << 0 << 8192;
    QTest::newRow("third slice, scan from the middle") << 5000 << 17000;
    QTest::newRow("last record") << 100 << pointCount - 1;
}

void SlicedScans::searchStopsAtTheMatchInAnySlice() {
    QFETCH(int, first);
    QFETCH(int, target);
    TempFolder folder;
    auto path = folder.write("check.bin", bigFile());
    std::vector<float> seen;
    PointRecord pointBuffer;
    auto file = WaypointFile::open(path, Access::Read);
    QVERIFY(file.ok());
    auto outcome = searchPoints(*file, first, pointCount, pointBuffer, [&](const std::uint8_t* p) {
        seen.push_back(loadFloat32(p + layout::pointX));
        return seen.back() == static_cast<float>(target);
    });
    QCOMPARE(outcome.found, std::optional<std::int32_t>(target));
    QVERIFY(!outcome.complete);
    QCOMPARE(pointBuffer.x, static_cast<float>(target));
    // Every record once, in file order, and none after the match.
    QCOMPARE(int(seen.size()), target - first + 1);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen[i], static_cast<float>(first + int(i)));
    }
}

void SlicedScans::fileCutInsideARecordEndsTheScanThere() {
    TempFolder folder;
    Bytes bytes = bigFile();
    bytes.resize(static_cast<std::size_t>(pointOffset(9000) + 17)); // inside record 9000
    auto path = folder.write("check.bin", bytes);
    auto file = WaypointFile::open(path, Access::Read);
    PointBytes last{};
    auto read = file->scanPointSlices(0, pointCount, [&](const PointSlice& slice) {
        const auto record = slice.record(slice.size() - 1);
        std::copy(record.begin(), record.end(), last.begin());
        return std::optional<std::size_t>();
    });
    QVERIFY(read.ok());
    QCOMPARE(*read, 9000);
    QCOMPARE(decodePoint(last).x, 8999.0f);
    // A search over it reads the 9000 whole records, then fails as a failed read does.
    PointRecord pointBuffer;
    int examined = 0;
    auto outcome = searchPoints(*file, 0, pointCount, pointBuffer, [&](const std::uint8_t*) {
        ++examined;
        return false;
    });
    QVERIFY(!outcome.found);
    QVERIFY(!outcome.complete);
    QCOMPARE(examined, 9000);
    QCOMPARE(pointBuffer.x, 8999.0f);
    QVERIFY(!file->firstLinkOffset(9000, pointCount).ok());
    QVERIFY(file->firstLinkOffset(8999, pointCount).ok());
}

void SlicedScans::searchesFindPointsPastTheFirstSlice() {
    TempFolder folder;
    Bytes bytes = bigFile();
    // Point 12345 gets a type of its own and lies alone near (-500, -500).
    auto record = decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
        bytes.data() + pointOffset(12345), layout::pointRecordSize));
    record.type = 5;
    record.x = -500.4f;
    record.z = -499.6f;
    const auto encoded = encodePoint(record);
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + pointOffset(12345));
    // Point 15000 lies where floats are 8 apart: the coarse test in floats must let it
    // through to the exact one.
    auto coarse = decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
        bytes.data() + pointOffset(15000), layout::pointRecordSize));
    coarse.x = 1.0e8f;
    coarse.z = -1.0e8f;
    const auto coarseBytes = encodePoint(coarse);
    std::copy(coarseBytes.begin(), coarseBytes.end(), bytes.begin() + pointOffset(15000));
    auto path = folder.write("check.bin", bytes);

    Editor editor;
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    editor.showIndex(0);
    SilentFeedback feedback;
    const ProximityInput sparse{100000003.0, -99999997.0, 4};
    QCOMPARE(editor.findNearbyIndex(sparse, feedback), std::optional<std::int32_t>(15000));
    // Centres beyond float's range find nothing and read every record.
    const ProximityInput huge{1.0e300, -1.0e300, 10};
    QCOMPARE(editor.findNearbyIndex(huge, feedback), std::nullopt);
    QCOMPARE(editor.findNpIndex(12346, false, feedback), std::optional<std::int32_t>(12345));
    QCOMPARE(editor.buffers().pointBuffer.np, std::int16_t(12346));
    const ProximityInput near{-500.0, -500.0, 1};
    QCOMPARE(editor.findNearbyIndex(near, feedback), std::optional<std::int32_t>(12345));
    QCOMPARE(editor.buffers().pointBuffer, record);
    // A miss leaves the last record in the buffer, as a record-by-record scan does.
    const ProximityInput far{1.0e6, 1.0e6, 10};
    QCOMPARE(editor.findNearbyIndex(far, feedback), std::nullopt);
    QCOMPARE(editor.buffers().pointBuffer.x, float(pointCount - 1));
}

void SlicedScans::npSaveRefusesANumberHeldPastTheFirstSlice() {
    TempFolder folder;
    auto path = folder.write("check.bin", bigFile());
    Editor editor;
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    editor.showIndex(0);
    SilentFeedback feedback;
    const Bytes before = readBytes(path);
    // Point 17000 holds 17001.
    QVERIFY(!editor.saveNp(17001, feedback).ok());
    QCOMPARE(readBytes(path), before);
    QCOMPARE(editor.buffers().scanBuffer.x, 17000.0f);
    // 30000 is free: written, and the scan ran to the last record.
    QVERIFY(editor.saveNp(30000, feedback).ok());
    QCOMPARE(loadInt16(readBytes(path).data() + pointOffset(0) + layout::pointNp),
             std::int16_t(30000));
    QCOMPARE(editor.buffers().scanBuffer.x, float(pointCount - 1));
}

QTEST_GUILESS_MAIN(SlicedScans)
#include "point_scan.moc"
