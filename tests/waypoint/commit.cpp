// The commit path: in place and by replacement it writes only into the file it last
// saw, backs that file up before the first write, and says what the file is after.

#include "waypoint/commit.h"

#include "waypoint/content_digest.h"

#include "support/fixtures.h"
#include "support/read_only.h"
#include "waypoint/waypoint_file.h"

#include <QTest>
#include <chrono>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

// Ways the file can differ between the stamp and the commit. Grown and Shrunk alter the size,
// ReplacedSameSize puts a different file under the same name, and RewrittenLater keeps both file
// and size but moves the time. None is the control row in which the commit must succeed.
enum class Change { None, Grown, Shrunk, ReplacedSameSize, RewrittenLater };

// Opens the file afresh and pairs its fingerprint with the point count read from it. Neither
// result is tested before use, so the path must name a readable file that holds a count.
DocumentStamp stampOf(const fs::path& path) {
    auto file = WaypointFile::open(path, Access::Read);
    return {file->handle().fingerprintAtOpen(), *file->readPointCount()};
}

/// What another program does to the file between what the action saw and its commit.
void changeBehindTheBack(const TempFolder& folder, const fs::path& path, Change change) {
    Bytes bytes = readBytes(path);
    switch (change) {
    case Change::None:
        return;
    case Change::Grown:
        // Eight bytes go on after the end, so the point count at the head stays as it was and the
        // size alone gives the change away.
        bytes.insert(bytes.end(), 8, 0);
        writeBytes(path, bytes);
        return;
    case Change::Shrunk:
        bytes.resize(bytes.size() - 8);
        writeBytes(path, bytes);
        return;
    case Change::ReplacedSameSize:
        // The header takes 8 bytes, so byte 9 lies in the first point's record: size and point
        // count stay the same while the content is sure to differ.
        bytes[9] ^= 1;
        writeBytes(folder.path("other.bin"), bytes);
        // Renaming puts a different file under the path, and also leaves no other.bin behind,
        // which the later checks of the folder's entries rely on.
        fs::rename(folder.path("other.bin"), path);
        return;
    case Change::RewrittenLater:
        bytes[9] ^= 1;
        writeBytes(path, bytes);
        // The time is set explicitly because a rewrite this soon after the first write could
        // otherwise land on the same timestamp.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
        return;
    }
}

// Builds a four-byte patch for the first point's Y. The before bytes come from the buffer passed
// in, not from disk, so a caller must hand over the content the file will have when the patch is
// applied.
Patch yOfPoint0(const Bytes& file, float y) {
    Patch patch{pointOffset(0) + layout::pointY, {}, {}};
    patch.before.assign(file.begin() + patch.offset, file.begin() + patch.offset + 4);
    patch.after.resize(4);
    storeFloat32(patch.after.data(), y);
    return patch;
}

} // namespace

// Lets the enum travel through the test table's column and QFETCH. The macro has to stand at
// global scope, outside the namespace above.
Q_DECLARE_METATYPE(Change)

class CommitTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt runs this before each test row. It changes options shared by the whole program, so it
    // reaches replacements prepared without options of their own.
    void init() { defaultReplaceOptions().flush = false; }

    void changes_data();
    // Qt finds a test's rows by the suffix _data, so this forwarder and the one for replacement
    // give both commit paths the same five cases.
    void inPlaceWritesOnlyIntoTheFileItSaw_data() { changes_data(); }
    void inPlaceWritesOnlyIntoTheFileItSaw();
    void replacementWritesOnlyIntoTheFileItSaw_data() { changes_data(); }
    void replacementWritesOnlyIntoTheFileItSaw();
    void replacementInPlaceWhereTheFolderTakesNoFile();
    void reversedPatchesTakeTheFileBack();
    void documentNamedLikeItsBackupKeepsEveryWrite_data();
    void documentNamedLikeItsBackupKeepsEveryWrite();
    void aTouchIsNoChangeARewriteIs_data();
    void aTouchIsNoChangeARewriteIs();
    void replacementCarriesTheDigestAskedFor_data();
    void replacementCarriesTheDigestAskedFor();
};

void CommitTest::changes_data() {
    QTest::addColumn<Change>("change");
    QTest::newRow("unchanged") << Change::None;
    QTest::newRow("grown") << Change::Grown;
    QTest::newRow("shrunk") << Change::Shrunk;
    QTest::newRow("replaced by rename, same size") << Change::ReplacedSameSize;
    QTest::newRow("rewritten in place a second later") << Change::RewrittenLater;
}

// The stamp is taken before the change and the handle opened after it. The handle therefore
// already belongs to the changed file, and only comparison with the stamp can show that something
// happened.
void CommitTest::inPlaceWritesOnlyIntoTheFileItSaw() {
    QFETCH(Change, change);
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    const DocumentStamp seen = stampOf(path);
    changeBehindTheBack(folder, path, change);
    const Bytes theirs = readBytes(path);

    RunBackups backups;
    auto file = FileHandle::open(path, Access::ReadWrite);
    QVERIFY(file.ok());
    const Patch patch = yOfPoint0(original, 12.5f);
    auto committed = commitInPlace(path, *file, seen, std::span(&patch, 1), backups);
    if (change != Change::None) {
        QCOMPARE(committed.error().code, ErrorCode::FileChanged);
        QCOMPARE(readBytes(path), theirs);
        // A refused commit must not leave a backup either, so the comparison has to come before
        // the backup is made.
        QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
        return;
    }
    QVERIFY(committed.ok());
    Bytes expected = original;
    std::copy(patch.after.begin(), patch.after.end(), expected.begin() + patch.offset);
    QCOMPARE(readBytes(path), expected);
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup")), original);
    // The returned stamp must equal one taken from a fresh open, since a caller passes it on as
    // the seen stamp of its next commit.
    QCOMPARE(*committed, stampOf(path));
}

void CommitTest::replacementWritesOnlyIntoTheFileItSaw() {
    QFETCH(Change, change);
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    const DocumentStamp seen = stampOf(path);
    Bytes grown = original;
    // Offset 38 is the 8-byte header plus one 30-byte point record, so the new record lands right
    // behind the first point. The count is then raised to 3 to agree.
    grown.insert(grown.begin() + 38, 30, 0xee);
    storeInt32(grown.data() + layout::pointCountOffset, 3);
    // Prepared before the change, as Add prepares before its message box waits.
    auto prepared = PreparedReplacement::prepare(path, grown);
    QVERIFY(prepared.ok());
    changeBehindTheBack(folder, path, change);
    const Bytes theirs = readBytes(path);

    RunBackups backups;
    auto committed = commitReplacement(path, std::move(*prepared), seen, 3, backups);
    if (change != Change::None) {
        QCOMPARE(committed.error().code, ErrorCode::FileChanged);
        QCOMPARE(readBytes(path), theirs);
        // Preparing came first here, so this also shows that a refused replacement leaves no
        // prepared file lying in the folder.
        QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
        return;
    }
    QVERIFY(committed.ok());
    QCOMPARE(readBytes(path), grown);
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup")), original);
    QCOMPARE(*committed, stampOf(path));
    QCOMPARE(committed->pointCount, 3);

    // The second commit of the run compares without a backup, which stays.
    Bytes again = grown;
    again[9] ^= 0xff;
    auto second = PreparedReplacement::prepare(path, again);
    QVERIFY(second.ok());
    // The stamp from the first commit is handed in, as the earlier one no longer describes the
    // file. The same backups object is passed too, so the backup still holds the original and not
    // the three-point version.
    QVERIFY(commitReplacement(path, std::move(*second), *committed, 3, backups).ok());
    QCOMPARE(readBytes(path), again);
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup")), original);
}

void CommitTest::replacementInPlaceWhereTheFolderTakesNoFile() {
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    const DocumentStamp seen = stampOf(path);
    // Eight bytes shorter on purpose: writing in place must also cut the file, or the old tail
    // would remain after the new content.
    Bytes shorter(original.begin(), original.end() - 8);
    RunBackups backups;
    {
        // The lock lives only in this block, so the folder is listed after its destructor has run.
        LockedFolder lock(folder.root());
        if (!lock.locked()) {
            QSKIP("this file system cannot lock a folder against root");
        }
        auto prepared = PreparedReplacement::prepare(path, shorter);
        QVERIFY(prepared.ok());
        // Shows that preparing fell back to writing into the document itself; without this check
        // the test could pass by the ordinary route.
        QVERIFY(prepared->inPlace());
        auto committed = commitReplacement(path, std::move(*prepared), seen, 2, backups);
        QVERIFY(committed.ok());
        QCOMPARE(*committed, stampOf(path));
    }
    QCOMPARE(readBytes(path), shorter);
    // The backup could not be written there: the write went ahead without it.
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
}

void CommitTest::reversedPatchesTakeTheFileBack() {
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    RunBackups backups;
    backups.setEnabled(false);
    // Two patches over the same bytes: taken back in reverse order, the first one's
    // before bytes win.
    std::vector<Patch> patches{yOfPoint0(original, 1.0f), {}};
    patches[1] = yOfPoint0(original, 2.0f);
    // The second patch meets the file after the first, so its before bytes must be those of 1.0
    // and not the original ones. Forward the value goes original, 1.0, 2.0; reversed it goes 2.0,
    // 1.0, original.
    patches[1].before = patches[0].after;
    // The count is stored low byte first, so this turns 2 into 5. The file still has two records;
    // the point is that the returned stamp follows the patched count, and returns to 2 afterwards.
    Patch count{layout::pointCountOffset, {2, 0, 0, 0}, {5, 0, 0, 0}};
    patches.push_back(count);

    auto file = FileHandle::open(path, Access::ReadWrite);
    auto forward = commitInPlace(path, *file, stampOf(path), patches, backups);
    QVERIFY(forward.ok());
    QCOMPARE(forward->pointCount, 5);
    // A handle's fingerprint dates from its opening, so the file is opened again to get one taken
    // after the first commit.
    file = FileHandle::open(path, Access::ReadWrite);
    const auto back = reversedPatches(patches);
    auto backward = commitInPlace(path, *file, *forward, back, backups);
    QVERIFY(backward.ok());
    QCOMPARE(backward->pointCount, 2);
    QCOMPARE(readBytes(path), original);
}

void CommitTest::documentNamedLikeItsBackupKeepsEveryWrite_data() {
    QTest::addColumn<QString>("name");
    // The suffix, as in check.bin.trovela-backup, has 15 characters: 240 + 15 = 255 bytes, the
    // usual limit for one file name, which leaves no room to append it again.
    QTest::newRow("240 letters") << QString(240, 'a') + backupSuffix;
    // Each of these letters takes two bytes in UTF-8, so 120 of them also reach 240 bytes. A limit
    // counted in characters would miss this case.
    QTest::newRow("120 Cyrillic letters") << QString(120, QChar(0x0436)) + backupSuffix;
}

void CommitTest::documentNamedLikeItsBackupKeepsEveryWrite() {
    // Cut to fit, the backup's name would be the document's own: the backup would
    // replace the document and the write go into the replaced file.
    QFETCH(QString, name);
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.root() / name.toStdString();
    writeBytes(path, original);
    RunBackups backups;
    auto file = FileHandle::open(path, Access::ReadWrite);
    QVERIFY(file.ok());
    const Patch patch = yOfPoint0(original, 12.5f);
    QVERIFY(commitInPlace(path, *file, stampOf(path), std::span(&patch, 1), backups).ok());
    Bytes expected = original;
    std::copy(patch.after.begin(), patch.after.end(), expected.begin() + patch.offset);
    QCOMPARE(readBytes(path), expected);
    // The backup's path has to be asked for, since it is not simply the name plus the suffix here.
    // Finding old content there and new content at the document's path proves the two names
    // differ.
    QCOMPARE(readBytes(backupPathFor(path)), original);
}

void CommitTest::aTouchIsNoChangeARewriteIs_data() {
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("times changed alone") << false;
    QTest::newRow("rewritten in place, time set back") << true;
}

void CommitTest::aTouchIsNoChangeARewriteIs() {
    // After a write of its own the commit knows what it left; a later change of the
    // times alone is compared with that, byte for byte.
    QFETCH(bool, rewritten);
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    RunBackups backups;
    backups.setEnabled(false);
    auto file = FileHandle::open(path, Access::ReadWrite);
    const Patch first = yOfPoint0(original, 3.0f);
    auto written = commitInPlace(path, *file, stampOf(path), std::span(&first, 1), backups);
    QVERIFY(written.ok());
    // The digest is what the second commit can compare content with once the times no longer
    // match; it has to be there even with backups off.
    QVERIFY(written->digest.has_value());
    Bytes left = readBytes(path);
    const auto time = fs::last_write_time(path);
    Bytes theirs = left;
    if (rewritten) {
        // The change is in the second point, while the next patch touches the first. That patch's
        // before bytes still match, so a mismatch there cannot be what causes the refusal.
        theirs[pointOffset(1) + layout::pointX] ^= 0x10; // same size, same count
    }
    writeBytes(path, theirs); // in place: same file, new times
    // A rewrite gets its old modification time back, so size and time both look untouched. The
    // mere touch moves the time five seconds back while the content stays equal.
    fs::last_write_time(path, time - std::chrono::seconds(rewritten ? 0 : 5));

    file = FileHandle::open(path, Access::ReadWrite);
    const Patch second = yOfPoint0(left, 4.0f);
    auto again = commitInPlace(path, *file, *written, std::span(&second, 1), backups);
    if (rewritten) {
        QCOMPARE(again.error().code, ErrorCode::FileChanged);
        QCOMPARE(readBytes(path), theirs);
        return;
    }
    QVERIFY(again.ok());
    std::copy(second.after.begin(), second.after.end(), left.begin() + second.offset);
    QCOMPARE(readBytes(path), left);
    // The digest it carries on is that of the file as it is now.
    auto check = FileHandle::open(path, Access::Read);
    // The expected digest is computed from the file through a new handle, so a digest carried over
    // unchanged from the first commit would fail here.
    QCOMPARE(*again->digest, *contentDigest(*check));
}

void CommitTest::replacementCarriesTheDigestAskedFor_data() {
    QTest::addColumn<bool>("digest");
    QTest::newRow("digest taken") << true;
    QTest::newRow("no digest (a program of one commit)") << false;
}

void CommitTest::replacementCarriesTheDigestAskedFor() {
    // Without a digest the stamp says it has none, rather than one that matches nothing.
    QFETCH(bool, digest);
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    Bytes changed = original;
    changed[pointOffset(1) + layout::pointX] ^= 0x10;
    ReplaceOptions options;
    // Options passed explicitly do not go through the defaults changed in init, so flushing is
    // switched off here again.
    options.flush = false;
    options.digest = digest;
    auto prepared = PreparedReplacement::prepare(path, changed, options);
    QVERIFY(prepared.ok());
    RunBackups backups;
    backups.setEnabled(false);
    auto committed = commitReplacement(path, std::move(*prepared), stampOf(path), 2, backups);
    QVERIFY(committed.ok());
    QCOMPARE(readBytes(path), changed);
    QCOMPARE(committed->digest.has_value(), digest);
    if (digest) {
        // Computed from the bytes in memory, so the stamp's digest must describe the new content
        // and not that of the replaced file.
        QCOMPARE(*committed->digest, contentDigest(changed));
    }
}

QTEST_GUILESS_MAIN(CommitTest)
#include "commit.moc"
