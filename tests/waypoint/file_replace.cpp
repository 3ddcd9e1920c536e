// The crash-safe rewrite: its temporary file (named for what it is, never more open
// than the document, unnamed until complete where the system allows), file names as
// long as the file system takes, the rewrite in place when the folder takes no new
// file, and a write past the file-size limit that fails instead of killing the program.

#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/read_only.h"
#include "support/replace_options.h"
#include "waypoint/file_access.h"

#include <QTest>
#include <sys/wait.h>
#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

// Keeps the entries whose name begins with the marker. A name that carries it further along, such
// as a document's name with a suffix, is not counted.
std::vector<std::string> temporaries(const fs::path& folder) {
    auto names = folderEntries(folder);
    std::erase_if(names,
                  [](const std::string& name) { return !name.starts_with(temporaryFileMarker); });
    return names;
}

// The struct starts zeroed and the result of stat is not looked at, so callers pass paths that the
// test has just written or listed. A symbolic link is followed.
struct stat statOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
}

/// A file that is not a prefix of the other: the point table grows by a record in
/// the middle, as an insertion does.
Bytes grownInTheMiddle(const Bytes& bytes) {
    // The first half keeps its offsets and the rest moves up by 30. With 100 bytes, 0 to 49 stay,
    // 50 to 79 become 0xee and the old 50 to 99 land at 80 to 129.
    Bytes grown = bytes;
    grown.insert(grown.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), 30, 0xee);
    return grown;
}

} // namespace

class FileReplace : public QObject {
    Q_OBJECT
  private slots:
    // QtTest calls this before each test function and again before each data row, so flushing is
    // off in the shared defaults whatever ran before. A row that wants a flush sets it in options
    // of its own.
    void init() { defaultReplaceOptions().flush = false; }

    // QtTest pairs a function with the one of the same name ending in _data and runs it once for
    // each row added there. Renaming one of the two without the other breaks the pair.
    void longFileNamesAreReplaced_data();
    void longFileNamesAreReplaced();
    void temporaryFileIsNamedAndNoMoreOpenThanTheDocument_data();
    void temporaryFileIsNamedAndNoMoreOpenThanTheDocument();
    void unnamedTemporaryFileGetsItsNameOnlyAtTheCommit();
    void droppedPreparationLeavesNothing_data();
    void droppedPreparationLeavesNothing();
    void leftoversDoNotStopTheNextRewrite_data();
    void leftoversDoNotStopTheNextRewrite();
    void ownerIsKept_data();
    void ownerIsKept();
    void lockedFolderRewritesInPlace_data();
    void lockedFolderRewritesInPlace();
    void lockedFolderAndReadOnlyDocumentRefuse();
    void inPlaceGrowthPastTheSizeLimitLeavesTheDocument();
    void inPlaceWriteFailingPartWayPutsTheOldBytesBack();
    void anotherUsersDocumentIsWrittenInPlace_data();
    void anotherUsersDocumentIsWrittenInPlace();
    void sizeLimitFailsTheRewriteAndLeavesNothing_data();
    void sizeLimitFailsTheRewriteAndLeavesNothing();
};

void FileReplace::longFileNamesAreReplaced_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unnamed");
    const QString longest = QString(251, 'n') + ".bin";
    QString cyrillic;
    // The 32 code points from U+0430 take two bytes each in UTF-8, so 120 letters make 240 bytes.
    // The name is short in characters but long in bytes, and bytes are what Linux file systems
    // commonly limit, at 255.
    for (int i = 0; i < 120; ++i) {
        cyrillic += QChar(0x0430 + i % 32);
    }
    QCOMPARE(longest.toUtf8().size(), 255);
    QCOMPARE(cyrillic.toUtf8().size(), 240);
    for (const bool unnamed : {false, true}) {
        const char* kind = unnamed ? "unnamed" : "named";
        QTest::addRow("255 bytes, %s", kind) << longest << unnamed;
        QTest::addRow("120 Cyrillic letters, %s", kind) << cyrillic << unnamed;
    }
}

void FileReplace::longFileNamesAreReplaced() {
    QFETCH(QString, name);
    QFETCH(bool, unnamed);
    TempFolder folder;
    const fs::path path = folder.root() / fs::path(name.toStdU16String());
    const Bytes original = twoPointFile();
    writeBytes(path, original);
    const Bytes changed = grownInTheMiddle(original);
    // A temporary name made by adding to a 255-byte name would be too long for a file system with
    // that limit, so success here needs a name that does not grow with the document's.
    QVERIFY(replaceFileAtomically(path, changed, withTemporary(unnamed)).ok());
    QCOMPARE(readBytes(path), changed);
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{path.filename().string()});
}

void FileReplace::temporaryFileIsNamedAndNoMoreOpenThanTheDocument_data() {
    QTest::addColumn<int>("mode");
    // The modes differ in who is let in: the owner alone, the group but not others, others but not
    // the group, and everyone with execute bits. 0604 catches a temporary file that is opened to
    // the group by mistake.
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0604") << 0604;
    QTest::newRow("0755") << 0755;
}

void FileReplace::temporaryFileIsNamedAndNoMoreOpenThanTheDocument() {
    QFETCH(int, mode);
    TempFolder folder;
    const auto path = folder.write("check.bin", twoPointFile());
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
    const auto changed = grownInTheMiddle(twoPointFile());

    // A named temporary file can be seen in the folder between prepare() and commit(), which is
    // the moment at which its name, mode and content are looked at below.
    auto prepared = PreparedReplacement::prepare(path, changed, withTemporary(false));
    QVERIFY(prepared.ok());
    QVERIFY(!prepared->inPlace());
    const auto named = temporaries(folder.root());
    // This has to come before named[0] is read: QCOMPARE leaves the test when it fails, so an
    // empty list is never indexed.
    QCOMPARE(named.size(), std::size_t(1));
    // The marker and eight letters or digits, whatever the document is called.
    QCOMPARE(named[0].size(), std::string(temporaryFileMarker).size() + 8);
    // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the
    // file type that st_mode also holds.
    QCOMPARE(int(statOf(folder.root() / named[0]).st_mode & 07777), mode);
    QCOMPARE(readBytes(folder.root() / named[0]), changed);

    QVERIFY(prepared->commit().ok());
    QCOMPARE(readBytes(path), changed);
    QCOMPARE(int(statOf(path).st_mode & 07777), mode);
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
}

void FileReplace::unnamedTemporaryFileGetsItsNameOnlyAtTheCommit() {
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    ::chmod(path.c_str(), 0640);
    const auto changed = grownInTheMiddle(original);
    auto prepared = PreparedReplacement::prepare(path, changed, withTemporary(true));
    QVERIFY(prepared.ok());
    // Written and flushed, and still nowhere to be seen: a kill now leaves nothing.
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
    QCOMPARE(readBytes(path), original);
    QVERIFY(prepared->commit().ok());
    QCOMPARE(readBytes(path), changed);
    // The mode must survive on this path too, where the temporary file had no name that the test
    // could have looked at before the commit.
    QCOMPARE(int(statOf(path).st_mode & 07777), 0640);
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
    // A replacement can be committed once. A second call reports an error and does not repeat the
    // rename.
    QCOMPARE(prepared->commit().error().code, ErrorCode::ReplaceFailed);
}

void FileReplace::droppedPreparationLeavesNothing_data() {
    temporaryKinds();
}

void FileReplace::droppedPreparationLeavesNothing() {
    QFETCH(bool, unnamed);
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    {
        // The scope ends without a commit, so clearing up is left to the destructors. They run in
        // reverse order: first the one that took the preparation over, then the one moved from,
        // which must not remove anything a second time.
        auto prepared =
            PreparedReplacement::prepare(path, grownInTheMiddle(original), withTemporary(unnamed));
        QVERIFY(prepared.ok());
        // Moved from: only the new owner removes it.
        PreparedReplacement moved(std::move(*prepared));
    }
    QCOMPARE(readBytes(path), original);
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
}

void FileReplace::leftoversDoNotStopTheNextRewrite_data() {
    temporaryKinds();
}

void FileReplace::leftoversDoNotStopTheNextRewrite() {
    QFETCH(bool, unnamed);
    TempFolder folder;
    const auto path = folder.write("check.bin", twoPointFile());
    // What interrupted rewrites left, old-style names included.
    const std::vector<std::string> left = {".trovela-tmp-00000000", ".trovela-tmp-zzzzzzzz",
                                           "check.bin.trovela-tmp-stale00000"};
    for (const auto& name : left) {
        writeBytes(folder.root() / name, bytesOf("half written"));
    }
    const auto changed = grownInTheMiddle(twoPointFile());
    // From the second round on the document already holds the new bytes, and it is still replaced.
    // Repeating it makes the rewrite choose its temporary file twenty times beside the same
    // leftovers.
    for (int i = 0; i < 20; ++i) {
        QVERIFY(replaceFileAtomically(path, changed, withTemporary(unnamed)).ok());
    }
    QCOMPARE(readBytes(path), changed);
    // The leftovers must still be there: a rewrite neither reuses nor removes them. Sorting gives
    // the order of the folder listing, in which "check.bin" comes before the longer name that
    // begins with it.
    auto expected = left;
    expected.push_back("check.bin");
    std::sort(expected.begin(), expected.end());
    QCOMPARE(folderEntries(folder.root()), expected);
}

void FileReplace::ownerIsKept_data() {
    temporaryKinds();
}

void FileReplace::ownerIsKept() {
    QFETCH(bool, unnamed);
    if (::geteuid() != 0) {
        QSKIP("only root can give a file to another user");
    }
    TempFolder folder;
    const auto path = folder.write("check.bin", twoPointFile());
    // Ids are given as numbers, so no account with that id has to exist. The owner and group must
    // differ from those of the running process, or a new file would have the right ones without
    // any work.
    QCOMPARE(::chown(path.c_str(), 65534, 65534), 0);
    QVERIFY(
        replaceFileAtomically(path, grownInTheMiddle(twoPointFile()), withTemporary(unnamed)).ok());
    QCOMPARE(statOf(path).st_uid, uid_t(65534));
    QCOMPARE(statOf(path).st_gid, gid_t(65534));
}

void FileReplace::lockedFolderRewritesInPlace_data() {
    QTest::addColumn<Bytes>("before");
    QTest::addColumn<Bytes>("after");
    QTest::addColumn<bool>("flush");
    const Bytes file = buildFile({{point(1), {{1, 1, 2.0f}}}, {point(2), {{0, 1, 2.0f}}}});
    Bytes patched = file;
    // The row made from this keeps the length and changes one byte, so the bytes on both sides of
    // it are equal in old and new.
    patched[40] ^= 0xff;
    Bytes cut(file.begin(), file.end() - 8);
    Bytes appended = file;
    appended.insert(appended.end(), 8, 0x11);
    QTest::newRow("grows in the middle") << file << grownInTheMiddle(file) << false;
    QTest::newRow("grows in the middle, flushed") << file << grownInTheMiddle(file) << true;
    // The same pair the other way round: 30 bytes go from the middle, so the tail moves down and
    // the file must also be cut to its new length.
    QTest::newRow("shrinks from the middle") << grownInTheMiddle(file) << file << false;
    QTest::newRow("one byte changed") << file << patched << false;
    QTest::newRow("cut at the end") << file << cut << false;
    QTest::newRow("appended to") << file << appended << false;
    QTest::newRow("unchanged") << file << file << false;
    // The two rows with an empty side cover a document cut to nothing and one with no old bytes to
    // compare or keep.
    QTest::newRow("emptied") << file << Bytes{} << false;
    QTest::newRow("from empty") << Bytes{} << file << false;
}

void FileReplace::lockedFolderRewritesInPlace() {
    QFETCH(Bytes, before);
    QFETCH(Bytes, after);
    QFETCH(bool, flush);
    TempFolder folder;
    const auto path = folder.write("check.bin", before);
    // A rename would put another inode under the name. The same number afterwards shows that the
    // document itself was written.
    const auto inode = statOf(path).st_ino;
    ReplaceOptions options;
    options.flush = flush;
    {
        LockedFolder lock(folder.root());
        if (!lock.locked()) {
            QSKIP("this file system cannot lock a folder against root");
        }
        auto prepared = PreparedReplacement::prepare(path, after, options);
        QVERIFY(prepared.ok());
        // The choice between the two ways is made in prepare(), so a caller can ask about it
        // before anything is changed.
        QVERIFY(prepared->inPlace());
        // Nothing is written before the commit.
        QCOMPARE(readBytes(path), before);
        QVERIFY(prepared->commit().ok());
    }
    QCOMPARE(readBytes(path), after);
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
}

void FileReplace::lockedFolderAndReadOnlyDocumentRefuse() {
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    {
        // Both ways are closed here: the folder takes no temporary file, and the document cannot
        // be opened for writing in place. Either one alone would leave the other way open.
        ReadOnlyFile readOnly(path);
        LockedFolder lock(folder.root());
        if (!readOnly.effective() || !lock.locked()) {
            QSKIP("this file system cannot lock a folder or a file against root");
        }
        const auto replaced = replaceFileAtomically(path, grownInTheMiddle(original));
        QVERIFY(!replaced.ok());
        QCOMPARE(replaced.error().code, ErrorCode::PermissionDenied);
    }
    QCOMPARE(readBytes(path), original);
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
}

void FileReplace::inPlaceGrowthPastTheSizeLimitLeavesTheDocument() {
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    {
        LockedFolder lock(folder.root());
        if (!lock.locked()) {
            QSKIP("this file system cannot lock a folder against root");
        }
        // The new content is 30 bytes longer than the old, so it passes this limit by 29.
        // prepare() still succeeds, and the error comes from commit().
        FileSizeLimit limit(original.size() + 1);
        auto prepared = PreparedReplacement::prepare(path, grownInTheMiddle(original));
        QVERIFY(prepared.ok());
        QVERIFY(prepared->inPlace());
        QCOMPARE(prepared->commit().error().code, ErrorCode::WriteFailed);
    }
    QCOMPARE(readBytes(path), original);
}

void FileReplace::inPlaceWriteFailingPartWayPutsTheOldBytesBack() {
    // A point deleted near the start of an 11 408-byte file under an 11-KiB size limit:
    // the tail's write stops at the limit, with part of the new bytes written.
    TempFolder folder;
    Bytes original(11408);
    for (std::size_t i = 0; i < original.size(); ++i) {
        // The pattern makes a shift by 30 visible at each offset: 30 * 7 is 210, and i / 251 adds
        // 0 or 1 more, so a byte and the one 30 further on differ by 210 or 211 modulo 256. A byte
        // not put back cannot match by chance.
        original[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    Bytes shorter = original;
    // The new length is 11 378. Bytes from 38 on differ from the old ones, so the write runs
    // towards 11 378 and is stopped at 11 264, 114 bytes short.
    shorter.erase(shorter.begin() + 38, shorter.begin() + 68);
    const auto path = folder.write("check.bin", original);
    {
        LockedFolder lock(folder.root());
        if (!lock.locked()) {
            QSKIP("this file system cannot lock a folder against root");
        }
        // The limit still holds while the old bytes are put back. Those overwritten lie below 11
        // 264 and can be written again, but the old bytes from there to 11 407 could not be, so
        // they must not have been cut off beforehand.
        FileSizeLimit limit(11 * 1024);
        auto prepared = PreparedReplacement::prepare(path, shorter);
        QVERIFY(prepared.ok());
        QVERIFY(prepared->inPlace());
        QCOMPARE(prepared->commit().error().code, ErrorCode::WriteFailed);
    }
    QCOMPARE(readBytes(path), original);
}

void FileReplace::anotherUsersDocumentIsWrittenInPlace_data() {
    QTest::addColumn<int>("folderMode");
    QTest::newRow("a folder both may write: the new file would change hands") << 0777;
    // In a folder with the sticky bit an entry can be renamed or replaced by the owner of the
    // file, the owner of the folder or root. Both belong to root here, and the rewrite runs as
    // another user.
    QTest::newRow("a sticky folder: the rename would be refused") << 01777;
}

void FileReplace::anotherUsersDocumentIsWrittenInPlace() {
    QFETCH(int, folderMode);
    if (::geteuid() != 0) {
        QSKIP("only root can run a rewrite as another user here");
    }
    TempFolder folder;
    const auto shared = folder.root() / "shared";
    fs::create_directory(shared);
    // The other user has to pass through this folder to reach the shared one. The modes here are
    // set with chmod because those given at creation are narrowed by the umask.
    QCOMPARE(::chmod(folder.root().c_str(), 0755), 0);
    QCOMPARE(::chmod(shared.c_str(), static_cast<mode_t>(folderMode)), 0);
    const Bytes original = twoPointFile();
    const auto path = shared / "check.bin";
    writeBytes(path, original);
    QCOMPARE(::chmod(path.c_str(), 0666), 0);
    // A second name for the same inode. Writing in place shows under both names, while a rename
    // would leave the old bytes under this one.
    fs::create_hard_link(path, shared / "other-name.bin");
    const auto inode = statOf(path).st_ino;
    const Bytes grown = grownInTheMiddle(original);

    // The rewrite as an ordinary user, of root's document.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, since after setuid has given up root the process may no longer
        // change it. The child leaves through _exit, so it does not run the destructor that
        // belongs to the parent's TempFolder. Its status tells the cases apart: 3 for the ids, 1
        // for the rewrite, 0 for success.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(3);
        }
        ::_exit(replaceFileAtomically(path, grown).ok() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit status means something only if the child ended by itself, so a child killed by a
    // signal is caught here first.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readBytes(path), grown);
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(statOf(path).st_uid, uid_t(0));
    QCOMPARE(readBytes(shared / "other-name.bin"), grown);
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    QCOMPARE(folderEntries(shared), (std::vector<std::string>{"check.bin", "other-name.bin"}));
}

void FileReplace::sizeLimitFailsTheRewriteAndLeavesNothing_data() {
    temporaryKinds();
}

void FileReplace::sizeLimitFailsTheRewriteAndLeavesNothing() {
    QFETCH(bool, unnamed);
    TempFolder folder;
    const Bytes original = twoPointFile();
    const auto path = folder.write("check.bin", original);
    {
        // Without ignoreFileSizeSignal() (called by the limit) this kills the test.
        FileSizeLimit limit(original.size() + 1);
        // Here the folder takes new files, so it is the temporary file that meets the limit,
        // before the document is touched. The listing below shows that the partly written file is
        // gone as well.
        const auto replaced =
            replaceFileAtomically(path, grownInTheMiddle(original), withTemporary(unnamed));
        QVERIFY(!replaced.ok());
        QCOMPARE(replaced.error().code, ErrorCode::WriteFailed);
    }
    QCOMPARE(readBytes(path), original);
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
}

// Runs the tests under a QCoreApplication, so no display is needed. The class is declared in a
// .cpp file, which is why its moc output is included after it.
QTEST_GUILESS_MAIN(FileReplace)
#include "file_replace.moc"
