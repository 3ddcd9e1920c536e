/*
 * Checks point and link records byte by byte, first in memory and then through WaypointFile on
 * small files in a temporary folder. The expected offsets follow from one layout: an 8-byte
 * header, 30-byte point records, then 8-byte links grouped in point order. A point's first link is
 * found by adding up the link counts of the points before it. Reads and writes that would cross
 * the end of the file must return an error.
 */
#include "support/fixtures.h"
#include "waypoint/waypoint_file.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

class RecordAccess : public QObject {
    Q_OBJECT
private slots:
    void pointRecordRoundTripsByteForByte();
    void negativeTypeReadsAsSigned();
    void firstLinkOffsetSumsEarlierPoints_data();
    void firstLinkOffsetSumsEarlierPoints();
    void singlePointFileHasItsLinkAt38();
    void shortFileIsAnErrorNotZeros();
    void writesNeverLandPastTheEnd();
    void insertBlockKeepsBothSides();
};

void RecordAccess::pointRecordRoundTripsByteForByte() {
    PointBytes raw;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // The cast keeps the low byte: i = 15 gives 0x110, stored as 0x10. The 30 values all
        // differ and none is zero, so a dropped field or two exchanged bytes would break the round
        // trip.
        raw[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
    }
    PointRecord p = decodePoint(raw);
    QCOMPARE(encodePoint(p), raw);
    QCOMPARE(p.linkCount, std::uint8_t(raw[28]));
    QCOMPARE(p.linkCount2, std::uint8_t(raw[29]));
}

void RecordAccess::negativeTypeReadsAsSigned() {
    PointBytes raw{};
    raw[12] = 0x02;
    // Low byte first, 02 80 makes 0x8002, which is 32770 unsigned and 32770 - 65536 = -32766 as
    // int16.
    raw[13] = 0x80;
    raw[20] = 255;
    PointRecord p = decodePoint(raw);
    QCOMPARE(p.type, std::int16_t(-32766));
    QCOMPARE(p.nen31, std::uint8_t(255));
}

void RecordAccess::firstLinkOffsetSumsEarlierPoints_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<qint64>("expected");
    // Points with 2, 0, 3 and 1 links: the block starts at 8 + 30 * 4 = 128.
    QTest::newRow("point 0 at the block") << 0 << qint64(128);
    QTest::newRow("after two links") << 1 << qint64(144);
    QTest::newRow("a point without links shares the next offset") << 2 << qint64(144);
    // Two, zero and three links come before: 128 + 5 * 8 = 168.
    QTest::newRow("last point") << 3 << qint64(168);
}

void RecordAccess::firstLinkOffsetSumsEarlierPoints() {
    QFETCH(int, k);
    QFETCH(qint64, expected);
    TempFolder folder;
    LinkRecord l{1, 1, 2.5f};
    auto path = folder.write("check.bin", buildFile({{point(1), {l, l}},
                                                     {point(2), {}},
                                                     {point(3), {l, l, l}},
                                                     {point(4), {l}}}));
    auto file = WaypointFile::open(path, Access::Read);
    QVERIFY(file.ok());
    auto position = file->firstLinkOffset(k, 4);
    QVERIFY(position.ok());
    QCOMPARE(position->firstLinkOffset, expected);
    // x was built as k + 1, so this shows that the returned record is point k's own and not a
    // neighbour's.
    QCOMPARE(position->point.x, float(k + 1));
    // The last point's links end exactly at the end of the file.
    QCOMPARE(*file->size(), qint64(168 + 8));
}

void RecordAccess::singlePointFileHasItsLinkAt38() {
    TempFolder folder;
    auto path = folder.write("check.bin", buildFile({{point(5), {{0, 7, 1.0f}}}}));
    auto file = WaypointFile::open(path, Access::Read);
    QCOMPARE(*file->size(), qint64(46));
    auto position = file->firstLinkOffset(0, 1);
    QCOMPARE(position->firstLinkOffset, qint64(38));
    QCOMPARE(file->readLink(38)->linkType, std::int16_t(7));
}

void RecordAccess::shortFileIsAnErrorNotZeros() {
    TempFolder folder;
    auto bytes = buildFile({{point(1), {}}, {point(2), {}}});
    // The full file is 8 + 2 * 30 = 68 bytes. At 67, record 0 is whole and record 1, from 38,
    // lacks its last byte.
    bytes.resize(bytes.size() - 1);
    auto path = folder.write("check.bin", bytes);
    auto file = WaypointFile::open(path, Access::Read);
    QVERIFY(file->readPoint(0).ok());
    auto second = file->readPoint(1);
    QVERIFY(!second.ok());
    QCOMPARE(second.error().code, ErrorCode::ShortRead);
    QVERIFY(!file->firstLinkOffset(1, 2).ok());
    QVERIFY(!file->readPoint(-1).ok());
}

void RecordAccess::writesNeverLandPastTheEnd() {
    TempFolder folder;
    auto original = buildFile({{point(1), {{0, 0, 1.0f}}}});
    auto path = folder.write("check.bin", original);
    auto file = WaypointFile::open(path, Access::ReadWrite);
    // The file has 46 bytes. A link at 42 starts inside it but would end at 50, so checking the
    // start alone would let it through.
    QCOMPARE(file->writeLink(42, LinkRecord{}).error().code, ErrorCode::PastEnd);
    QCOMPARE(file->writePoint(1, PointRecord{}).error().code, ErrorCode::PastEnd);
    QCOMPARE(readBytes(path), original);

    PointRecord p = *file->readPoint(0);
    p.y = 9;
    QVERIFY(file->writePoint(0, p).ok());
    // The file is still open here, so writePoint must have passed its bytes on by the time it
    // returns.
    auto changed = readBytes(path);
    QCOMPARE(changed.size(), original.size());
    QCOMPARE(loadFloat32(changed.data() + 8 + 4), 9.0f);
}

void RecordAccess::insertBlockKeepsBothSides() {
    Bytes image{1, 2, 3, 4};
    Bytes block{9, 9};
    insertBlock(image, 2, block);
    QCOMPARE(image, (Bytes{1, 2, 9, 9, 3, 4}));
    // Position 6 equals the size, so the block is appended.
    insertBlock(image, 6, block);
    QCOMPARE(image, (Bytes{1, 2, 9, 9, 3, 4, 9, 9}));
}

QTEST_GUILESS_MAIN(RecordAccess)
#include "record_access.moc"
