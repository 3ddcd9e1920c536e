// A new file made in one step: complete under its name or not there at all, never over
// a file that is there, and nothing left behind when it fails.

#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/read_only.h"
#include "support/replace_options.h"
#include "waypoint/commit.h"
#include "waypoint/file_access.h"

#include <QTest>
#include <sys/stat.h>

using namespace trovela;
using namespace trovela::test;

namespace {
namespace fs = std::filesystem;
} // namespace

// Runs createFileAtomically against real temporary folders and judges each call by its status, the
// file's bytes and a listing of the folder. Qt runs a slot once for each row its _data partner
// adds, and temporaryKinds supplies the bool column "unnamed" that picks the kind of temporary.
// The last slot has no rows: it goes through commitNewFile and compares the returned fingerprint
// with one taken from disk.
class NewFile : public QObject {
    Q_OBJECT

  private slots:
    void isMadeWithItsBytesAndTheUsualPermissions_data() { temporaryKinds(); }
    void isMadeWithItsBytesAndTheUsualPermissions() {
        QFETCH(bool, unnamed);
        TempFolder folder;
        const fs::path path = folder.path("check.bin");
        // The umask belongs to the whole process, so it is fixed for this one call and put back
        // before a failing check can return from the slot. With 022 a request for 0666 gives 0644.
        const mode_t mask = ::umask(022);
        const Status made = createFileAtomically(path, twoPointFile(), withTemporary(unnamed));
        ::umask(mask);
        QVERIFY(made.ok());
        QCOMPARE(readBytes(path), twoPointFile());
        struct stat info {};
        QCOMPARE(::stat(path.c_str(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t{0644});
        QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
    }

    void leavesAFileThatIsThereAlone_data() { temporaryKinds(); }
    void leavesAFileThatIsThereAlone() {
        // The file appeared after the caller saw none: it is someone else's.
        QFETCH(bool, unnamed);
        TempFolder folder;
        const Bytes theirs = bytesOf("not ours");
        const fs::path path = folder.write("check.bin", theirs);
        const Status made = createFileAtomically(path, twoPointFile(), withTemporary(unnamed));
        QVERIFY(!made.ok());
        QCOMPARE(made.error().code, ErrorCode::FileChanged);
        QCOMPARE(readBytes(path), theirs);
        // A temporary left beside the untouched file would show up as a second entry.
        QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
    }

    void failsWithoutLeavingAnything_data() { temporaryKinds(); }
    void failsWithoutLeavingAnything() {
        QFETCH(bool, unnamed);
        TempFolder folder;
        const fs::path path = folder.path("check.bin");
        {
            // The limit must end with this block, or the next attempt could fail on size instead
            // of on permissions.
            FileSizeLimit limit(10);
            const Status made = createFileAtomically(path, twoPointFile(), withTemporary(unnamed));
            QVERIFY(!made.ok());
            QCOMPARE(made.error().code, ErrorCode::WriteFailed);
        }
        QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{});
        {
            LockedFolder lock(folder.root());
            // Root may write in spite of the permission bits, and then the refusal expected below
            // would not come.
            if (!lock.locked()) {
                QSKIP("this file system cannot lock a folder against root");
            }
            const Status made = createFileAtomically(path, twoPointFile(), withTemporary(unnamed));
            QVERIFY(!made.ok());
            QCOMPARE(made.error().code, ErrorCode::PermissionDenied);
        }
        QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{});
    }

    void commitSaysWhatTheFileIsNow() {
        TempFolder folder;
        const fs::path path = folder.path("check.bin");
        // Set on the shared defaults because the commitNewFile call below passes no options.
        defaultReplaceOptions().flush = false;
        const auto committed = commitNewFile(path, twoPointFile(), 2);
        QVERIFY(committed.ok());
        QCOMPARE(committed->pointCount, 2);
        const auto now = fingerprintOf(path);
        QVERIFY(now.ok());
        QVERIFY(committed->file == *now);
    }
};

QTEST_GUILESS_MAIN(NewFile)
#include "new_file.moc"
