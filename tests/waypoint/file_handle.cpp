// Opening files: whatever lies at the path (nothing, a folder, a pipe, a device, a
// symlink loop), the open returns at once with a code that says what it found, and
// the rewrite refuses the same paths with the same codes. Resizing a handle.

#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "waypoint/file_access.h"

#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

// Each value is one row of the table: makePath() builds it on disk, and the row names the outcome
// that opening, reading and rewriting must share.
enum class PathKind {
    Missing,
    MissingFolderOnTheWay,
    FileUsedAsFolder,
    Folder,
    Fifo,
    DevZero,
    SymlinkToDevZero,
    SymlinkLoop,
    SymlinkToItself,
    DanglingSymlink,
    UnreadableFile,
    FileInAClosedFolder,
    RegularFile,
    SymlinkToRegularFile,
};

// Codes become words so that a failed comparison prints something readable. A code without a
// phrase shows up as its number and matches no row.
QString outcome(ErrorCode code) {
    switch (code) {
    case ErrorCode::NotFound:
        return "not found";
    case ErrorCode::PermissionDenied:
        return "permission denied";
    case ErrorCode::NotRegularFile:
        return "not a regular file";
    case ErrorCode::SymlinkLoop:
        return "symlink loop";
    case ErrorCode::OpenFailed:
        return "open failed";
    default:
        return QString("code %1").arg(int(code));
    }
}

// Drops the value and keeps success or the code, so that handles, byte buffers and rewrites can
// all be compared with the same expected text.
template <typename T> QString outcome(const Result<T>& result) {
    return result ? QString("ok") : outcome(result.error().code);
}

/// Acts as the user nobody while it lives when the test runs as root, whom permission
/// bits do not stop; a rewrite gone wrong then cannot replace anything under /dev either.
class NobodyWhileRoot {
  public:
    // The switch is tried only when the process is root, and m_switched is true only if it worked.
    // For an ordinary user nothing changes and the destructor does nothing. Just the effective
    // user is changed, so the real one is still root and the way back stays open.
    NobodyWhileRoot() : m_switched(::geteuid() == 0 && ::seteuid(nobody) == 0) {}
    ~NobodyWhileRoot() {
        if (m_switched) {
            // The result is taken into a variable because the C library may warn when it is
            // ignored; a destructor has no way to report the failure.
            [[maybe_unused]] const int restored = ::seteuid(0);
        }
    }
    // A copy would carry m_switched along and give root back when it died, while the first object
    // still counted on being nobody.
    NobodyWhileRoot(const NobodyWhileRoot&) = delete;
    NobodyWhileRoot& operator=(const NobodyWhileRoot&) = delete;
    /// False when the process is still root: permission bits do not apply.
    bool permissionsApply() const { return ::geteuid() != 0; }

  private:
    static constexpr uid_t nobody = 65534;
    bool m_switched;
};

/// Builds what the row names inside folder (open to everybody) and returns its path.
fs::path makePath(const fs::path& folder, PathKind kind, const Bytes& content) {
    const auto file = folder / "check.bin";
    switch (kind) {
    case PathKind::Missing:
        return file;
    case PathKind::MissingFolderOnTheWay:
        return folder / "gone" / "check.bin";
    case PathKind::FileUsedAsFolder:
        writeBytes(file, content);
        // The path goes on below a regular file. The system reports this as "not a directory", and
        // the table expects it to come out as "not found".
        return file / "check.bin";
    case PathKind::Folder:
        fs::create_directory(file);
        return file;
    // A plain open of a pipe for reading waits until somebody opens the other end. Nobody does
    // here, so an open that waited would hang the test instead of failing it.
    case PathKind::Fifo:
        ::mkfifo(file.c_str(), 0666);
        fs::permissions(file, fs::perms::all); // past the umask: open to everyone
        return file;
    case PathKind::DevZero:
        // The one path outside the folder. Reading it to the end would go on for ever, so it has
        // to be refused by its type before any reading starts.
        return "/dev/zero";
    case PathKind::SymlinkToDevZero:
        fs::create_symlink("/dev/zero", file);
        return file;
    case PathKind::SymlinkLoop:
        // The targets are relative, so each link is looked up in the folder it lies in: check.bin
        // leads to other.bin and back again.
        fs::create_symlink("other.bin", file);
        fs::create_symlink("check.bin", folder / "other.bin");
        return file;
    case PathKind::SymlinkToItself:
        fs::create_symlink("check.bin", file);
        return file;
    case PathKind::DanglingSymlink:
        // Nothing ever creates gone.bin, so the link exists while its target does not.
        fs::create_symlink("gone.bin", file);
        return file;
    case PathKind::UnreadableFile:
        writeBytes(file, content);
        fs::permissions(file, fs::perms::none);
        return file;
    case PathKind::FileInAClosedFolder:
        fs::create_directory(folder / "closed");
        writeBytes(folder / "closed" / "check.bin", content);
        fs::permissions(folder / "closed" / "check.bin", fs::perms::all);
        fs::permissions(folder / "closed", fs::perms::owner_all);
        return folder / "closed" / "check.bin";
    case PathKind::RegularFile:
        writeBytes(file, content);
        fs::permissions(file, fs::perms::all);
        return file;
    case PathKind::SymlinkToRegularFile:
        writeBytes(folder / "data.bin", content);
        fs::permissions(folder / "data.bin", fs::perms::all);
        fs::create_symlink("data.bin", file);
        return file;
    }
    // Not reached for the named values, since each case returns; it gives the function a result
    // for a value outside the enum.
    return file;
}

enum class Change { None, Grown, Shrunk, SameSizeNewTime, ReplacedByRename, SymlinkRetargeted };

} // namespace

Q_DECLARE_METATYPE(PathKind)
Q_DECLARE_METATYPE(Change)

class FileHandleTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { defaultReplaceOptions().flush = false; }

    void eachPathKindHasItsCode_data();
    void eachPathKindHasItsCode();
    void resizeGrowsWithZerosAndShrinks();
    void growthPastTheSizeLimitLeavesTheFile();
    void fingerprintTellsWhatChanged_data();
    void fingerprintTellsWhatChanged();
};

void FileHandleTest::eachPathKindHasItsCode_data() {
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<QString>("expected");
    // Marks the rows whose expected code depends on permission bits. They are skipped when the
    // process could not stop being root.
    QTest::addColumn<bool>("needsPermissions");

    QTest::newRow("missing") << PathKind::Missing << "not found" << false;
    QTest::newRow("missing folder on the way")
        << PathKind::MissingFolderOnTheWay << "not found" << false;
    QTest::newRow("a file used as a folder") << PathKind::FileUsedAsFolder << "not found" << false;
    QTest::newRow("folder") << PathKind::Folder << "not a regular file" << false;
    QTest::newRow("fifo") << PathKind::Fifo << "not a regular file" << false;
    QTest::newRow("/dev/zero") << PathKind::DevZero << "not a regular file" << false;
    // Links are followed, so the code describes what the link leads to and not the link itself.
    // The same holds for the dangling link and the link to a regular file below.
    QTest::newRow("symlink to /dev/zero")
        << PathKind::SymlinkToDevZero << "not a regular file" << false;
    QTest::newRow("symlink loop") << PathKind::SymlinkLoop << "symlink loop" << false;
    QTest::newRow("symlink to itself") << PathKind::SymlinkToItself << "symlink loop" << false;
    QTest::newRow("dangling symlink") << PathKind::DanglingSymlink << "not found" << false;
    QTest::newRow("unreadable file") << PathKind::UnreadableFile << "permission denied" << true;
    QTest::newRow("file in a closed folder")
        << PathKind::FileInAClosedFolder << "permission denied" << true;
    QTest::newRow("regular file") << PathKind::RegularFile << "ok" << false;
    QTest::newRow("symlink to a regular file") << PathKind::SymlinkToRegularFile << "ok" << false;
}

void FileHandleTest::eachPathKindHasItsCode() {
    QFETCH(PathKind, kind);
    QFETCH(QString, expected);
    QFETCH(bool, needsPermissions);
    TempFolder folder;
    // After the switch to nobody, the rewrite has to create and rename files in this folder, so it
    // is opened to everybody first.
    fs::permissions(folder.root(), fs::perms::all);
    const Bytes content = twoPointFile();
    const auto path = makePath(folder.root(), kind, content);

    // Comes after makePath(), so that the files are built with the rights the test started with.
    // Being declared after folder, it is destroyed before it, and the first identity is back when
    // the folder goes.
    const NobodyWhileRoot nobody;
    if (needsPermissions && !nobody.permissionsApply()) {
        QSKIP("permission bits do not stop this process");
    }
    QCOMPARE(outcome(FileHandle::open(path, Access::Read)), expected);
    QCOMPARE(outcome(FileHandle::open(path, Access::ReadWrite)), expected);
    // Reading the whole file is a third way in and must refuse the same paths with the same codes.
    QCOMPARE(outcome(readWholeFile(path)), expected);

    // The rewrite reads nothing of the old file, so an unreadable one is replaced (the
    // actions check first that the file may be written); every other kind it refuses
    // as the open does, and a folder, a pipe or a device is left as it was.
    Bytes longer = content;
    // One byte longer than the old content, so a rewrite that reported success without writing
    // would show up below.
    longer.push_back(7);
    const auto replaced = replaceFileAtomically(path, longer);
    if (kind != PathKind::UnreadableFile) {
        QCOMPARE(outcome(replaced), expected);
    }
    if (expected == "ok") {
        QCOMPARE(readBytes(path), longer);
    }
    if (kind == PathKind::Fifo) {
        QVERIFY(fs::is_fifo(path));
    }
    if (kind == PathKind::Folder) {
        QVERIFY(fs::is_directory(path));
    }
    // is_symlink() looks at the link itself, so this catches a rewrite that put a regular file in
    // the link's place.
    if (kind == PathKind::SymlinkToDevZero) {
        QVERIFY(fs::is_symlink(path));
    }
}

void FileHandleTest::resizeGrowsWithZerosAndShrinks() {
    TempFolder folder;
    const auto path = folder.write("check.bin", Bytes{1, 2, 3, 4});
    auto file = FileHandle::open(path, Access::ReadWrite);
    QVERIFY(file.ok());
    // Four bytes grow to seven, and the three new ones must read as zeros. The content is read
    // through the path, not the handle, to show that the change reached the file.
    QVERIFY(file->resize(7).ok());
    QCOMPARE(*file->size(), qint64(7));
    QCOMPARE(readBytes(path), (Bytes{1, 2, 3, 4, 0, 0, 0}));
    QVERIFY(file->resize(2).ok());
    QVERIFY(file->flush().ok());
    QCOMPARE(readBytes(path), (Bytes{1, 2}));
    // Resizing to the present size must succeed and change nothing.
    QVERIFY(file->resize(2).ok());
    QCOMPARE(readBytes(path), (Bytes{1, 2}));
}

void FileHandleTest::growthPastTheSizeLimitLeavesTheFile() {
    TempFolder folder;
    const Bytes original(1000, 0x5a);
    const auto path = folder.write("check.bin", original);
    auto file = FileHandle::open(path, Access::ReadWrite);
    QVERIFY(file.ok());
    {
        // The limit is 1010 bytes and the wanted size 5096. By default, growing past such a limit
        // raises a signal that ends the process, so getting an error code back is part of what is
        // tested. The block ends the limit before the file is read.
        FileSizeLimit limit(original.size() + 10);
        QCOMPARE(file->resize(original.size() + 4096).error().code, ErrorCode::WriteFailed);
    }
    // Still 1000 bytes: the ten that would have fitted under the limit must not be left behind as
    // a partial growth.
    QCOMPARE(*file->size(), qint64(original.size()));
    QCOMPARE(readBytes(path), original);
}

void FileHandleTest::fingerprintTellsWhatChanged_data() {
    QTest::addColumn<Change>("change");
    // Says whether device and file number stay equal, apart from size and time. Writing into the
    // file keeps them; another file under the name does not.
    QTest::addColumn<bool>("sameIdentity");
    QTest::newRow("nothing") << Change::None << true;
    QTest::newRow("grown by a byte") << Change::Grown << true;
    QTest::newRow("shrunk by a byte") << Change::Shrunk << true;
    QTest::newRow("rewritten in place, same size, later") << Change::SameSizeNewTime << true;
    QTest::newRow("replaced by rename, same bytes") << Change::ReplacedByRename << false;
    QTest::newRow("the symlink now leads to a copy") << Change::SymlinkRetargeted << false;
}

void FileHandleTest::fingerprintTellsWhatChanged() {
    QFETCH(Change, change);
    QFETCH(bool, sameIdentity);
    TempFolder folder;
    const Bytes content = twoPointFile();
    folder.write("data.bin", content);
    folder.write("copy.bin", content);
    const auto path = folder.path("check.bin");
    // The path under test is a link, so the fingerprint has to be that of data.bin. The changes
    // below go to the target or turn the link elsewhere.
    fs::create_symlink("data.bin", path);

    auto file = FileHandle::open(path, Access::Read);
    QVERIFY(file.ok());
    const FileFingerprint seen = file->fingerprintAtOpen();
    QCOMPARE(seen.size, static_cast<std::int64_t>(content.size()));
    // The fingerprint kept from the open, one asked from the handle now and one taken by path must
    // agree while nothing has changed.
    QCOMPARE(*file->fingerprint(), seen);
    QCOMPARE(*fingerprintOf(path), seen);

    const auto data = folder.path("data.bin");
    switch (change) {
    case Change::None:
        break;
    case Change::Grown: {
        Bytes longer = content;
        longer.push_back(0);
        writeBytes(data, longer);
        break;
    }
    case Change::Shrunk:
        writeBytes(data, Bytes(content.begin(), content.end() - 1));
        break;
    case Change::SameSizeNewTime: {
        // The clock the file system stamps with may not have moved since the file was
        // written: the time is set, as a program that writes a second later would.
        Bytes other = content;
        other[10] ^= 1;
        writeBytes(data, other);
        fs::last_write_time(data, fs::last_write_time(data) + std::chrono::seconds(1));
        break;
    }
    case Change::ReplacedByRename:
        // Size and bytes are the same as before, so it is the file number that tells the two files
        // apart.
        fs::rename(folder.path("copy.bin"), data);
        break;
    case Change::SymlinkRetargeted:
        // The old link has to go first, as creating a link fails when the name is taken.
        fs::remove(path);
        fs::create_symlink("copy.bin", path);
        break;
    }
    auto now = fingerprintOf(path);
    QVERIFY(now.ok());
    // Any difference at all must make the fingerprints unequal. The next line looks at identity
    // alone: a file grown by a byte fails here but keeps its identity there.
    QCOMPARE(*now == seen, change == Change::None);
    QCOMPARE(now->device == seen.device && now->file == seen.file, sameIdentity);
    auto reopened = FileHandle::open(path, Access::Read);
    QVERIFY(reopened.ok());
    QCOMPARE(reopened->fingerprintAtOpen(), *now);
    // The handle opened before still sees its own file.
    QCOMPARE(file->fingerprint()->file, seen.file);
    QCOMPARE(fingerprintOf(folder.path("missing.bin")).error().code, ErrorCode::NotFound);
}

QTEST_GUILESS_MAIN(FileHandleTest)
#include "file_handle.moc"
