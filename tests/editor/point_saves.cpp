/*
 * Checks the saves of a point's fields, Y, Z, the nen group and N.P., against the bytes of a file
 * on disk. Most tests build a Session, which writes a three-point file, opens it and shows point
 * 1; they then call a save and compare the whole file with the original bytes patched at the
 * expected offsets, so a stray byte anywhere fails. The showing comes first because the saves act
 * on the point on show. For a refused save the file has to stay as it was, and the recorded
 * messages show what the user was told.
 */
#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/read_only.h"
#include "support/recording_feedback.h"

#include <QTest>
#include <cmath>

using namespace trovela;
using namespace trovela::test;

namespace {

// Three points whose every field differs. Point 1, the one the tests show, carries
// floats that seven significant digits do not give back (1.00000012f) and a
// linkCount2 that disagrees with its linkCount.
std::vector<FixturePoint> fixturePoints() {
    // The x values 1, 2 and 3 differ so that npUniqueness() can tell from scanBuffer.x which
    // record was read last. The N.P. numbers 0, 5 and 7 are what its rows are measured against.
    PointRecord p0 = point(1.0f, 10.0f, 100.0f);
    p0.np = 0;
    PointRecord p1 = point(2.0f, std::nextafter(1.0f, 2.0f), 0.1f);
    p1.type = -32766;
    p1.np = 5;
    p1.nen1 = -7;
    p1.nen2 = 8;
    p1.nen31 = 9;
    p1.nen32 = 10;
    p1.nen4 = 11;
    p1.nen5 = 12;
    p1.nen6 = 13;
    // Point 1 has two links, so a save that recounted them would turn this 9 into a 2 and be
    // noticed.
    p1.linkCount2 = 9;
    PointRecord p2 = point(3.0f, 30.0f, 300.0f);
    p2.np = 7;
    return {{p0, {{1, 11, 3.0f}}}, {p1, {{0, 21, 4.5f}, {2, 22, 7.25f}}}, {p2, {{1, 31, 1.5f}}}};
}

// 8 bytes come before point 0 and a point record takes 30, so point 1 starts at byte 38.
constexpr std::int64_t shownOffset = 8 + 30; // point 1

// Takes the bytes by value, so the caller's copy stays as it was. The type of value picks the
// width written, which is why callers cast: a byte field passed as an int16 would also overwrite
// the byte after it.
template <typename T> Bytes patched(Bytes bytes, std::int64_t offset, T value) {
    if constexpr (std::is_same_v<T, float>) {
        storeFloat32(bytes.data() + offset, value);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        bytes[static_cast<std::size_t>(offset)] = value;
    } else {
        storeInt16(bytes.data() + offset, value);
    }
    return bytes;
}

/// A document with point 1 on show.
struct Session {
    // Declared first and so destroyed last: the folder outlives the editor that has a file in it
    // open.
    TempFolder folder;
    std::filesystem::path path;
    Bytes original;
    Editor editor;

    Session() {
        original = buildFile(fixturePoints());
        path = folder.write("check.bin", original);
        QVERIFY(editor.open(path).status == OpenStatus::Opened);
        QVERIFY(editor.showIndex(1).point.has_value());
    }
};

enum class Save { Y, Z, Nen, Np };

// Runs one save with fixed values. eachSaveReplacesOnlyItsFields() repeats these values as the
// bytes it expects, so a change here needs the same change there.
Status runSave(Editor& editor, Save save, Feedback& feedback) {
    switch (save) {
    case Save::Y:
        return editor.saveY(-12.75);
    case Save::Z:
        return editor.saveZ(3.5e5);
    case Save::Nen:
        return editor.saveNen({-32768, 32767, 255, 0, 1, 2.5, -3});
    case Save::Np:
        return editor.saveNp(32767, feedback);
    }
    return success();
}

} // namespace

// Lets Save be a column type of QTest data. It has to stand at global scope, outside the unnamed
// namespace, because it specializes a Qt template.
Q_DECLARE_METATYPE(Save)

class PointSaves : public QObject {
    Q_OBJECT
  private slots:
    void eachSaveReplacesOnlyItsFields_data();
    void eachSaveReplacesOnlyItsFields();
    void unchangedBoxesKeepTheExactStoredFloat();
    void saveWritesTheRecordAsTheFileHoldsIt();
    void npUniqueness_data();
    void npUniqueness();
    void npMessagesFollowTheLanguage_data();
    void npMessagesFollowTheLanguage();
    void npSavedMessageComesAfterTheWrite();
    void nenSaveIsAllOrNothing_data();
    void nenSaveIsAllOrNothing();
    void savesWithoutDocumentTouchNoFile();
    void vanishedOrReadOnlyFileEndsQuietly_data();
    void vanishedOrReadOnlyFileEndsQuietly();
};

void PointSaves::eachSaveReplacesOnlyItsFields_data() {
    QTest::addColumn<Save>("save");
    QTest::newRow("Y") << Save::Y;
    QTest::newRow("Z") << Save::Z;
    QTest::newRow("nen") << Save::Nen;
    QTest::newRow("N.P.") << Save::Np;
}

void PointSaves::eachSaveReplacesOnlyItsFields() {
    QFETCH(Save, save);
    Session s;
    RecordingFeedback feedback;
    QVERIFY(runSave(s.editor, save, feedback).ok());

    // Starts from the original file and patches just the fields of this save, so the comparison
    // below also covers the links and the other two points.
    Bytes expected = s.original;
    const auto at = [](int field) { return shownOffset + field; };
    switch (save) {
    case Save::Y:
        expected = patched(expected, at(layout::pointY), -12.75f);
        break;
    case Save::Z:
        expected = patched(expected, at(layout::pointZ), 3.5e5f);
        break;
    case Save::Nen:
        expected = patched(expected, at(layout::pointNen1), std::int16_t(-32768));
        expected = patched(expected, at(layout::pointNen2), std::int16_t(32767));
        expected = patched(expected, at(layout::pointNen31), std::uint8_t(255));
        expected = patched(expected, at(layout::pointNen32), std::uint8_t(0));
        expected = patched(expected, at(layout::pointNen4), std::int16_t(1));
        expected = patched(expected, at(layout::pointNen5), std::int16_t(2)); // 2.5 to even
        expected = patched(expected, at(layout::pointNen6), std::int16_t(-3));
        break;
    case Save::Np:
        expected = patched(expected, at(layout::pointNp), std::int16_t(32767));
        break;
    }
    const Bytes written = readBytes(s.path);
    QCOMPARE(written, expected);
    QCOMPARE(written[shownOffset + layout::pointLinkCount2], std::uint8_t(9));
    // The record went through pointBuffer.
    PointBytes onDisk{};
    // After a save, pointBuffer has to encode to exactly the 30 bytes now on disk, the fields that
    // were not saved included.
    std::copy_n(written.begin() + shownOffset, onDisk.size(), onDisk.begin());
    QCOMPARE(encodePoint(s.editor.buffers().pointBuffer), onDisk);
}

void PointSaves::unchangedBoxesKeepTheExactStoredFloat() {
    Session s;
    // A box left as shown stands for the stored value, not for its seven-digit text
    // ("1.000000" would read back as 1.0f and lose the last bit).
    QVERIFY(s.editor.saveY(std::nullopt).ok());
    QVERIFY(s.editor.saveZ(std::nullopt).ok());
    // The bytes decide here: 1.00000012f and 1.0f differ in the last bit alone, and the float
    // comparisons below allow more than that.
    QCOMPARE(readBytes(s.path), s.original);
    QCOMPARE(s.editor.buffers().pointBuffer.y, std::nextafter(1.0f, 2.0f));
    QCOMPARE(s.editor.buffers().pointBuffer.z, 0.1f);
}

void PointSaves::saveWritesTheRecordAsTheFileHoldsIt() {
    Session s;
    // Whatever pointBuffer held after showing, the save starts from the file's bytes:
    // here another writer changed x and linkCount2 of the point on show in between, and
    // put the modification time back. Its change time still tells: the first save is
    // refused and reads the file again, the next one writes from what it holds.
    const auto seen = std::filesystem::last_write_time(s.path);
    Bytes changed = patched(s.original, shownOffset + layout::pointX, 99.5f);
    changed[shownOffset + layout::pointLinkCount2] = 0x42;
    writeBytes(s.path, changed);
    std::filesystem::last_write_time(s.path, seen);
    // The refused save must not touch the file: the other writer's bytes are still there in full,
    // and Y is not yet 8.
    QCOMPARE(s.editor.saveY(8.0).error().code, ErrorCode::FileChanged);
    QCOMPARE(readBytes(s.path), changed);
    QVERIFY(s.editor.saveY(8.0).ok());
    // x 99.5 and linkCount2 0x42 have to survive the save. A save built from the record first
    // shown would put back 2.0 and 9.
    QCOMPARE(readBytes(s.path), patched(changed, shownOffset + layout::pointY, 8.0f));
}

void PointSaves::npUniqueness_data() {
    QTest::addColumn<double>("typed");
    QTest::addColumn<int>("written"); // -1: nothing written
    QTest::addColumn<bool>("heldMessage");
    QTest::addColumn<bool>("savedMessage");
    QTest::addColumn<int>("scanStopsAt"); // index of the record left in scanBuffer
    // Point 0 carries 0, the point on show (1) carries 5, point 2 carries 7.
    QTest::newRow("0 is never held") << 0.0 << 0 << false << true << 2;
    // Rounded before the range is checked, so a slightly negative number is accepted as 0. Point 0
    // already carries 0, yet that does not count as held, and the last record is the one left in
    // scanBuffer.
    QTest::newRow("-0.4 rounds to 0") << -0.4 << 0 << false << true << 2;
    // The scan makes no exception for the point on show: 5 is found in record 1 itself, so the
    // scan stops there and nothing is written.
    QTest::newRow("own number counts as held") << 5.0 << -1 << true << false << 1;
    // The holder is the last record, so the scan ends at 2 just as for a free number; the message
    // and the unchanged file tell the two cases apart.
    QTest::newRow("another point's number") << 7.0 << -1 << true << false << 2;
    QTest::newRow("free number") << 6.0 << 6 << false << true << 2;
    QTest::newRow("32767 when free") << 32767.0 << 32767 << false << true << 2;
    QTest::newRow("6.5 rounds to even 6, free") << 6.5 << 6 << false << true << 2;
    QTest::newRow("7.4 rounds to 7, held") << 7.4 << -1 << true << false << 2;
    QTest::newRow("32768 refused silently") << 32768.0 << -1 << false << false << -1;
    // -1 would fit an int16, but N.P. takes 0 to 32767. Such a value is refused without a message,
    // and the -1 in the last column means scanBuffer keeps what it held before.
    QTest::newRow("-1 refused silently") << -1.0 << -1 << false << false << -1;
    QTest::newRow("32767.5 rounds out of range") << 32767.5 << -1 << false << false << -1;
    QTest::newRow("not a number") << std::nan("") << -1 << false << false << -1;
}

void PointSaves::npUniqueness() {
    QFETCH(double, typed);
    QFETCH(int, written);
    QFETCH(bool, heldMessage);
    QFETCH(bool, savedMessage);
    QFETCH(int, scanStopsAt);
    Session s;
    // Both buffers are copied before the save, since the save may overwrite them.
    const PointRecord shown = s.editor.buffers().pointBuffer;
    const PointRecord scanBefore = s.editor.buffers().scanBuffer;
    RecordingFeedback feedback;
    const bool ok = s.editor.saveNp(typed, feedback).ok();

    // A written of -1 stands for a refusal, so it also decides whether the save has to report
    // success.
    QCOMPARE(ok, written >= 0);
    QCOMPARE(readBytes(s.path), written >= 0 ? patched(s.original, shownOffset + layout::pointNp,
                                                       std::int16_t(written))
                                             : s.original);
    QCOMPARE(int(feedback.messages().size()), heldMessage || savedMessage ? 1 : 0);
    if (heldMessage) {
        QCOMPARE(feedback.messages()[0].caption, std::string("Point is exist"));
        QCOMPARE(feedback.messages()[0].body, std::string("Put another number, please."));
    }
    if (savedMessage) {
        QCOMPARE(feedback.messages()[0].caption, std::string("Ok"));
        QCOMPARE(feedback.messages()[0].body, std::string());
    }
    // The scan reads into scanBuffer and leaves the point on show in pointBuffer.
    if (written < 0) {
        // Checked for refusals alone: a save that succeeds puts the new N.P. into pointBuffer,
        // which then rightly differs from the copy.
        QCOMPARE(s.editor.buffers().pointBuffer, shown);
    }
    const auto points = fixturePoints();
    QCOMPARE(s.editor.buffers().scanBuffer.x,
             scanStopsAt < 0 ? scanBefore.x : points[std::size_t(scanStopsAt)].record.x);
}

void PointSaves::npMessagesFollowTheLanguage_data() {
    QTest::addColumn<char>("language");
    QTest::addColumn<QString>("heldCaption");
    QTest::addColumn<QString>("heldBody");
    QTest::addColumn<QString>("savedCaption");
    QTest::newRow("Russian") << 'r' << QString("Точка уже существует")
                             << QString("Пожалуйста, задайте другой номер.")
                             << QString("Точка записана");
    QTest::newRow("English") << 'e' << QString("Point is exist")
                             << QString("Put another number, please.") << QString("Ok");
    QTest::newRow("French") << 'f' << QString("Parcours deja utilise")
                            << QString("Utilisez un autre numero.") << QString("Ok");
}

// 7 is held by point 2 and 8 is free, so one session yields the held message first and the saved
// message second. The refusal in between must not hinder the next save.
void PointSaves::npMessagesFollowTheLanguage() {
    QFETCH(char, language);
    QFETCH(QString, heldCaption);
    QFETCH(QString, heldBody);
    QFETCH(QString, savedCaption);
    Session s;
    s.editor.setLanguageCode(language);
    RecordingFeedback feedback;
    QVERIFY(!s.editor.saveNp(7, feedback).ok());
    QVERIFY(s.editor.saveNp(8, feedback).ok());
    QCOMPARE(int(feedback.messages().size()), 2);
    QCOMPARE(QString::fromStdString(feedback.messages()[0].caption), heldCaption);
    QCOMPARE(QString::fromStdString(feedback.messages()[0].body), heldBody);
    QCOMPARE(QString::fromStdString(feedback.messages()[1].caption), savedCaption);
    QVERIFY(feedback.messages()[1].body.empty());
}

void PointSaves::npSavedMessageComesAfterTheWrite() {
    Session s;
    RecordingFeedback feedback;
    int onDiskWhenShown = -1;
    // Runs while the message is up and reads N.P. back from the disk. If the message came before
    // the write it would find the old 5, and with no message at all the -1 would remain.
    feedback.whileMessageShows = [&] {
        onDiskWhenShown = loadInt16(readBytes(s.path).data() + shownOffset + layout::pointNp);
    };
    QVERIFY(s.editor.saveNp(1234, feedback).ok());
    QCOMPARE(onDiskWhenShown, 1234);
}

// The seven values stand in the order nen1, nen2, nen31, nen32, nen4, nen5, nen6. The third and
// fourth are bytes, 0 to 255; the others are int16.
void PointSaves::nenSaveIsAllOrNothing_data() {
    QTest::addColumn<QList<double>>("typed");
    QTest::addColumn<bool>("written");
    QTest::newRow("255 fits both bytes") << QList<double>{1, 2, 255, 255, 4, 5, 6} << true;
    QTest::newRow("nen1 32768") << QList<double>{32768, 2, 3, 3, 4, 5, 6} << false;
    QTest::newRow("nen2 -32769") << QList<double>{1, -32769, 3, 3, 4, 5, 6} << false;
    QTest::newRow("nen31 256") << QList<double>{1, 2, 256, 3, 4, 5, 6} << false;
    // Three valid fields come before the bad one, so a save that wrote each field as soon as it
    // was converted would leave a changed file.
    QTest::newRow("nen32 -1, after valid fields") << QList<double>{1, 2, 3, -1, 4, 5, 6} << false;
    QTest::newRow("nen32 255.5 rounds to 256") << QList<double>{1, 2, 3, 255.5, 4, 5, 6} << false;
    // The fault sits in the last field, so all seven have to be converted before anything is
    // written.
    QTest::newRow("nen6 last field 1e39") << QList<double>{1, 2, 3, 3, 4, 5, 1e39} << false;
    QTest::newRow("nen5 not a number") << QList<double>{1, 2, 3, 3, 4, std::nan(""), 6} << false;
}

void PointSaves::nenSaveIsAllOrNothing() {
    QFETCH(QList<double>, typed);
    QFETCH(bool, written);
    Session s;
    NenInput input{typed[0], typed[1], typed[2], typed[3], typed[4], typed[5], typed[6]};
    QCOMPARE(s.editor.saveNen(input).ok(), written);
    const Bytes after = readBytes(s.path);
    if (!written) {
        QCOMPARE(after, s.original);
        return;
    }
    PointRecord p = decodePoint(std::span<const std::uint8_t, 30>(after.data() + shownOffset, 30));
    // These constants fit the one row that is written, where both bytes are 255. Another row
    // expected to be written would need its own values here.
    QCOMPARE(p.nen31, std::uint8_t(255));
    QCOMPARE(p.nen32, std::uint8_t(255));
}

void PointSaves::savesWithoutDocumentTouchNoFile() {
    RecordingFeedback feedback;
    Editor fresh;
    QCOMPARE(fresh.saveY(1.0).error().code, ErrorCode::NoDocument);
    QCOMPARE(fresh.saveNp(3, feedback).error().code, ErrorCode::NoDocument);

    // An open that stops at a count above 32767 leaves no document: nothing may be
    // written into it at offsets of the file shown before, nor into that file.
    Session s;
    Bytes big = s.original;
    // 40000 exceeds the 32767 points that can be browsed. Only the count is changed, so the file
    // still has bytes at the offsets a save of point 1 would write to.
    storeInt32(big.data() + layout::pointCountOffset, 40000);
    auto bigPath = s.folder.write("big.bin", big);
    QCOMPARE(s.editor.open(bigPath).status, OpenStatus::NotBrowsable);
    QVERIFY(!s.editor.saveY(1.0).ok());
    QVERIFY(!s.editor.saveZ(1.0).ok());
    QVERIFY(!s.editor.saveNen({}).ok());
    QVERIFY(!s.editor.saveNp(3, feedback).ok());
    // Both files are compared: the one whose opening stopped, and the one that was open and on
    // show before it.
    QCOMPARE(readBytes(bigPath), big);
    QCOMPARE(readBytes(s.path), s.original);
    QVERIFY(feedback.messages().empty());
}

void PointSaves::vanishedOrReadOnlyFileEndsQuietly_data() {
    QTest::addColumn<bool>("removed");
    QTest::newRow("removed") << true;
    QTest::newRow("read-only") << false;
}

void PointSaves::vanishedOrReadOnlyFileEndsQuietly() {
    QFETCH(bool, removed);
    Session s;
    std::optional<ReadOnlyFile> readOnly;
    // An empty readOnly is handed over for the read-only case. It is declared after the Session,
    // so it is destroyed while the folder still exists.
    if (!takeAwayFile(s.path, removed, readOnly)) {
        QSKIP("this file system cannot make a file unwritable for this user");
    }
    RecordingFeedback feedback;
    // All four saves run in one session, so each has to fail by itself, also after an earlier one
    // has failed.
    for (Save save : {Save::Y, Save::Z, Save::Nen, Save::Np}) {
        QVERIFY(!runSave(s.editor, save, feedback).ok());
    }
    QVERIFY(!s.editor.saveNp(7, feedback).ok()); // a held number: no box either
    QVERIFY(feedback.messages().empty());
    if (removed) {
        // A failed save must not bring the removed file back by creating a new one at its path.
        QVERIFY(!std::filesystem::exists(s.path));
    } else {
        QCOMPARE(readBytes(s.path), s.original);
    }
}

QTEST_GUILESS_MAIN(PointSaves)
#include "point_saves.moc"
