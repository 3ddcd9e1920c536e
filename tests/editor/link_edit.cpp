/*
 * Checks the two ways of writing a link of the point on show: accepting the link dialog, which
 * keeps the stored link type, and saving a row, which sets the type it is given. Each test opens a
 * fresh three-point file in a Session, performs the edit and mostly compares the whole file with
 * the original bytes patched at one link. That way a write to a wrong place shows up as well as a
 * wrong value. The dialog path needs beginLinkEdit first to choose the row, while a row save names
 * its own.
 */
#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/read_only.h"

#include <QTest>
#include <cmath>

using namespace trovela;
using namespace trovela::test;

namespace {

// Point 1 (the one on show, type -32766) has three links with different link types;
// the distance of link 0 is a float that seven significant digits do not give back.
// Point 2's link follows directly, so a write one row too far would hit it.
const float oddDistance = std::nextafter(1.0f, 2.0f);

// The link types 21 to 23 differ from each other and from the point's type, so a test can tell a
// kept type from a set one and one row from another.
std::vector<FixturePoint> fixturePoints() {
    PointRecord p1 = point(2.0f);
    p1.type = -32766;
    return {{point(1.0f), {{1, 11, 3.0f}}},
            {p1, {{0, 21, oddDistance}, {2, 22, 7.25f}, {0, 23, 0.1f}}},
            {point(3.0f), {{1, 31, 1.5f}}}};
}

// Link block at 8 + 30 * 3 = 98; point 1's links start after point 0's one.
constexpr std::int64_t firstLink = 98 + 8;

// Row 0 starts at byte 106, row 1 at 114 and row 2 at 122; 130 is already point 2's link. The
// bytes are taken by value, so the caller's original stays unchanged.
Bytes withLink(Bytes bytes, int row, LinkRecord link) {
    auto encoded = encodeLink(link);
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + firstLink + 8 * row);
    return bytes;
}

/// The file open with point 1 on show, whose links start at firstLink.
struct Session {
    // Declared first and so destroyed last, after the editor that has a file in it open.
    TempFolder folder;
    std::filesystem::path path;
    Bytes original;
    Editor editor;

    Session() {
        original = buildFile(fixturePoints());
        path = folder.write("check.bin", original);
        QVERIFY(editor.open(path).status == OpenStatus::Opened);
        editor.showIndex(1);
    }
};

} // namespace

class LinkEdit : public QObject {
    Q_OBJECT
  private slots:
    void dialogOkReplacesTargetAndDistanceKeepingLinkType_data();
    void dialogOkReplacesTargetAndDistanceKeepingLinkType();
    void rowSaveSetsThePointTypeAsLinkType_data();
    void rowSaveSetsThePointTypeAsLinkType();
    void valuesThatDoNotFitWriteNothing_data();
    void valuesThatDoNotFitWriteNothing();
    void onlyShownRowsCanBeWritten();
    void vanishedOrReadOnlyFileEndsQuietly_data();
    void vanishedOrReadOnlyFileEndsQuietly();
};

void LinkEdit::dialogOkReplacesTargetAndDistanceKeepingLinkType_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("distanceEdited");
    QTest::addColumn<double>("distance");
    QTest::newRow("row 1, both") << 1 << 9.0 << true << 2.5;
    QTest::newRow("row 2, edited distance and target") << 2 << 4.0 << true << -8.125;
    QTest::newRow("target 0") << 1 << 0.0 << false << 0.0;
    // When distanceEdited is false the distance column is not used. Here the odd float of row 0
    // must come back bit for bit, which going through its displayed text would not ensure.
    QTest::newRow("row 0, distance left as shown") << 0 << 7.0 << false << 0.0;
    // 32767 is the largest 16-bit target. The file has only three points, so the editor checks
    // that a target fits its field, not that the point exists.
    QTest::newRow("a point that does not exist") << 0 << 32767.0 << false << 0.0;
}

void LinkEdit::dialogOkReplacesTargetAndDistanceKeepingLinkType() {
    QFETCH(int, row);
    QFETCH(double, target);
    QFETCH(bool, distanceEdited);
    QFETCH(double, distance);
    Session s;
    s.editor.beginLinkEdit(row);
    // An empty optional stands for a distance the user left alone, which is different from an
    // entered 0.
    QVERIFY(s.editor.acceptLinkEdit(target, distanceEdited ? std::optional(distance) : std::nullopt)
                .ok());
    // Starting from the fixture's link carries its link type, and an unedited distance, over into
    // the expected bytes.
    LinkRecord expected = fixturePoints()[1].links[std::size_t(row)];
    expected.target = std::int16_t(target);
    if (distanceEdited) {
        expected.distance = float(distance);
    }
    QCOMPARE(readBytes(s.path), withLink(s.original, row, expected));
    QCOMPARE(s.editor.buffers().linkBuffer, expected);
}

void LinkEdit::rowSaveSetsThePointTypeAsLinkType_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("distanceEdited");
    QTest::addColumn<double>("distance");
    QTest::newRow("distance left as shown keeps the stored float") << 0 << false << 0.0;
    QTest::newRow("edited distance") << 2 << true << 12.5;
}

void LinkEdit::rowSaveSetsThePointTypeAsLinkType() {
    QFETCH(int, row);
    QFETCH(bool, distanceEdited);
    QFETCH(double, distance);
    Session s;
    // For the row save this is a different row, 1, from the 0 or 2 being saved. The save must use
    // its own argument and then make that row the edited one.
    s.editor.beginLinkEdit(1);
    QVERIFY(s.editor
                .saveLinkRow(row, distanceEdited ? std::optional(distance) : std::nullopt, 2.0,
                             -32766.0)
                .ok());
    QCOMPARE(s.editor.editedLinkRow(), row);
    LinkRecord expected = fixturePoints()[1].links[std::size_t(row)];
    expected.target = 2;
    expected.linkType = -32766;
    if (distanceEdited) {
        expected.distance = float(distance);
    }
    QCOMPARE(readBytes(s.path), withLink(s.original, row, expected));
}

void LinkEdit::valuesThatDoNotFitWriteNothing_data() {
    QTest::addColumn<bool>("rowSave");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("type");
    // Targets and types are 16-bit, from -32768 to 32767, so 32768 and -32769 are the first values
    // outside. A distance of 1e39 is above the float32 maximum of about 3.4e38. The dialog rows do
    // not use the type column.
    QTest::newRow("dialog: target 32768") << false << 32768.0 << 1.0 << 0.0;
    QTest::newRow("dialog: target -32769") << false << -32769.0 << 1.0 << 0.0;
    QTest::newRow("dialog: distance 1e39") << false << 3.0 << 1e39 << 0.0;
    QTest::newRow("dialog: distance not a number") << false << 3.0 << std::nan("") << 0.0;
    QTest::newRow("row: target 32768") << true << 32768.0 << 1.0 << 1.0;
    QTest::newRow("row: distance 1e39") << true << 3.0 << 1e39 << 1.0;
    QTest::newRow("row: type 40000") << true << 3.0 << 1.0 << 40000.0;
}

void LinkEdit::valuesThatDoNotFitWriteNothing() {
    QFETCH(bool, rowSave);
    QFETCH(double, target);
    QFETCH(double, distance);
    QFETCH(double, type);
    Session s;
    // Taken before the edit begins, so neither beginning it nor the refused values may alter the
    // buffer.
    const LinkRecord before = s.editor.buffers().linkBuffer;
    s.editor.beginLinkEdit(1);
    const Status status = rowSave ? s.editor.saveLinkRow(1, distance, target, type)
                                  : s.editor.acceptLinkEdit(target, distance);
    QCOMPARE(status.error().code, ErrorCode::InvalidInput);
    QCOMPARE(readBytes(s.path), s.original);
    QCOMPARE(s.editor.buffers().linkBuffer, before);
}

void LinkEdit::onlyShownRowsCanBeWritten() {
    // Row 3 of point 1 would land on point 2's link; row 1 of the last point past the
    // end of the file; and without a document no row can be written at all.
    Session s;
    s.editor.beginLinkEdit(3);
    QCOMPARE(s.editor.acceptLinkEdit(5, 1.0).error().code, ErrorCode::Refused);
    QCOMPARE(s.editor.saveLinkRow(3, 1.0, 5, 1).error().code, ErrorCode::Refused);
    QCOMPARE(s.editor.saveLinkRow(-1, 1.0, 5, 1).error().code, ErrorCode::Refused);
    // Point 2 has a single link, so row 1, valid for the point shown before, must now be refused.
    s.editor.showIndex(2);
    QCOMPARE(s.editor.saveLinkRow(1, 1.0, 5, 1).error().code, ErrorCode::Refused);
    QVERIFY(s.editor.saveLinkRow(0, std::nullopt, 5, 1).ok());
    // Saving the valid last row replaces its eight bytes in place, and the file must not grow.
    QCOMPARE(readBytes(s.path).size(), s.original.size());

    Editor fresh;
    // Beginning an edit must be harmless without a document; the error then comes from the write,
    // as NoDocument and not Refused.
    fresh.beginLinkEdit(0);
    QCOMPARE(fresh.acceptLinkEdit(1, 1.0).error().code, ErrorCode::NoDocument);
    QCOMPARE(fresh.saveLinkRow(0, 1.0, 1, 1).error().code, ErrorCode::NoDocument);
}

void LinkEdit::vanishedOrReadOnlyFileEndsQuietly_data() {
    QTest::addColumn<bool>("removed");
    QTest::newRow("removed") << true;
    QTest::newRow("read-only") << false;
}

void LinkEdit::vanishedOrReadOnlyFileEndsQuietly() {
    QFETCH(bool, removed);
    Session s;
    // Declared after the session, so it is destroyed before the session's folder is.
    std::optional<ReadOnlyFile> readOnly;
    if (!takeAwayFile(s.path, removed, readOnly)) {
        QSKIP("this file system cannot make a file unwritable for this user");
    }
    // The file was taken away after the open, so the editor still has a document and the failure
    // has to come from the write itself.
    s.editor.beginLinkEdit(1);
    QVERIFY(!s.editor.acceptLinkEdit(4, 2.0).ok());
    QVERIFY(!s.editor.saveLinkRow(1, 2.0, 4, 1).ok());
    if (removed) {
        // A failed save must not create the file anew.
        QVERIFY(!std::filesystem::exists(s.path));
    } else {
        QCOMPARE(readBytes(s.path), s.original);
    }
}

QTEST_GUILESS_MAIN(LinkEdit)
#include "link_edit.moc"
