// The run's backup of a document: its name beside the file the path leads to, cut to
// what the file system takes with a hash of the whole name, never the document itself;
// made once per file and run from the bytes the file held then, with the document's
// permissions; three generations across runs, a fresh backup kept as it is; and
// silently not made where it cannot be written.

#include "waypoint/backup.h"

#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/read_only.h"

#include <QTest>
#include <cctype>
#include <sys/stat.h>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

/// True when text is well-formed UTF-8 (no cut character at its end).
bool wholeCharacters(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how long the character is, and the test fails when fewer bytes
        // remain. A name that ends in the first byte of "ж" needs two bytes and has one.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + length > text.size()) {
            return false;
        }
        i += length;
    }
    return true;
}

/// Makes the backup of path through a handle, as the commit does.
void backUp(RunBackups& backups, const fs::path& path) {
    // A failed open is recorded as a test failure and leaves this helper before the handle is
    // dereferenced.
    auto document = FileHandle::open(path, Access::Read);
    QVERIFY(document.ok());
    backups.beforeFirstWrite(path, *document);
}

// Permission bits with setuid, setgid and sticky; the mask drops the file type that st_mode also
// holds.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt runs this before each test function and each data row. The option is shared state, so it
    // holds for all backups made in this process.
    void init() { defaultReplaceOptions().flush = false; }

    void nameFitsTheFileSystem_data();
    void nameFitsTheFileSystem();
    void longNamesWithOneBeginningGetBackupsOfTheirOwn();
    void neverWrittenOverTheDocument();
    void backupGoesBesideTheFileASymlinkLeadsTo();
    void madeOncePerRunFromTheFirstBytes();
    void replacesAnOlderBackupWithTheDocumentsPermissions();
    void keepsThreeGenerationsOverRuns();
    void generationNamesFitTheFileSystem();
    void twoLinksToOneFileShareOneBackup();
    void cannotBeWrittenSilently_data();
    void cannotBeWrittenSilently();
    void turnedOffMakesNothing();
    void writtenAheadFromTheBytesRead();
};

void BackupTest::nameFitsTheFileSystem_data() {
    // kept: the name before the suffix, or, for a name cut short, the part of it before
    // the hash of the whole name ("~" and eight hexadecimal digits).
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("hashed");
    const std::string suffix = backupSuffix; // 15 bytes
    const std::string cyrillic = "ж";        // 2 bytes
    auto row = [](const char* title, const std::string& name, const std::string& kept,
                  bool hashed) {
        QTest::newRow(title) << QString::fromStdString(name) << QString::fromStdString(kept)
                             << hashed;
    };
    row("check.bin", "check.bin", "check.bin", false);
    row("exactly fits: 240 bytes", repeated("a", 240), repeated("a", 240), false);
    row("255 bytes, cut from the end", repeated("a", 250) + "check", repeated("a", 231), true);
    row("120 Cyrillic letters fit", repeated(cyrillic, 120), repeated(cyrillic, 120), false);
    row("127 Cyrillic letters, cut between letters", repeated(cyrillic, 127),
        repeated(cyrillic, 115), true);
    row("a cut that would split a letter", "a" + repeated(cyrillic, 127),
        "a" + repeated(cyrillic, 115), true);
    // Cut to fit, these would be the document's own name.
    row("named like its own backup", repeated("a", 240) + suffix, repeated("a", 231), true);
    row("Cyrillic, named like its own backup", repeated(cyrillic, 120) + suffix,
        repeated(cyrillic, 115), true);
}

void BackupTest::nameFitsTheFileSystem() {
    QFETCH(QString, name);
    QFETCH(QString, kept);
    QFETCH(bool, hashed);
    TempFolder folder;
    const auto path = folder.root() / name.toStdString();
    writeBytes(path, twoPointFile());
    const auto backup = backupPathFor(path);
    const std::string backupName = backup.filename().string();
    QCOMPARE(backup.parent_path(), fs::canonical(folder.root()));
    QVERIFY(backupName.size() <= 255);
    QVERIFY(wholeCharacters(backupName));
    QVERIFY(backupName != name.toStdString());
    const std::string expectedStart = kept.toStdString() + (hashed ? "~" : "");
    QVERIFY2(backupName.starts_with(expectedStart), backupName.c_str());
    const std::string tail = backupName.substr(expectedStart.size());
    QCOMPARE(tail.size(), (hashed ? 8u : 0u) + std::string(backupSuffix).size());
    QVERIFY(tail.ends_with(backupSuffix));
    for (std::size_t i = 0; hashed && i < 8; ++i) {
        QVERIFY(std::isxdigit(static_cast<unsigned char>(tail[i])));
    }

    RunBackups backups;
    backUp(backups, path);
    QCOMPARE(readBytes(backup), twoPointFile());
    QCOMPARE(readBytes(path), twoPointFile());
}

void BackupTest::longNamesWithOneBeginningGetBackupsOfTheirOwn() {
    TempFolder folder;
    const std::string common = repeated("b", 240);
    Bytes second = twoPointFile();
    second[20] ^= 0xff;
    const auto first = folder.write((common + "-one.bin").c_str(), twoPointFile());
    const auto other = folder.write((common + "-two.bin").c_str(), second);
    QVERIFY(backupPathFor(first) != backupPathFor(other));
    RunBackups backups;
    backUp(backups, first);
    backUp(backups, other);
    QCOMPARE(readBytes(backupPathFor(first)), twoPointFile());
    QCOMPARE(readBytes(backupPathFor(other)), second);
}

void BackupTest::neverWrittenOverTheDocument() {
    // A backup whose name already exists as a hard link to the document would replace
    // the document: it is not made.
    TempFolder folder;
    const auto path = folder.write("check.bin", twoPointFile());
    fs::create_hard_link(path, folder.path("check.bin.trovela-backup"));
    auto document = FileHandle::open(path, Access::Read);
    QVERIFY(document.ok());
    RunBackups backups;
    backups.beforeFirstWrite(path, *document);
    QCOMPARE(fs::hard_link_count(path), std::uintmax_t(2));
    QCOMPARE(fs::equivalent(path, folder.path("check.bin.trovela-backup")), true);
}

void BackupTest::backupGoesBesideTheFileASymlinkLeadsTo() {
    TempFolder folder;
    fs::create_directory(folder.path("data"));
    fs::create_directory(folder.path("game"));
    const auto data = folder.path("data") / "original.bin";
    writeBytes(data, twoPointFile());
    const auto link = folder.path("game") / "check.bin";
    fs::create_symlink(data, link);

    // Both the folder and the name come from the link's target: "original.bin", not "check.bin".
    QCOMPARE(backupPathFor(link),
             fs::canonical(folder.path("data")) / "original.bin.trovela-backup");
    RunBackups backups;
    backUp(backups, link);
    QCOMPARE(readBytes(folder.path("data") / "original.bin.trovela-backup"), twoPointFile());
    // The folder that holds the link must gain nothing.
    QCOMPARE(folderEntries(folder.path("game")), std::vector<std::string>{"check.bin"});
}

void BackupTest::madeOncePerRunFromTheFirstBytes() {
    TempFolder folder;
    const Bytes first = twoPointFile();
    const auto path = folder.write("check.bin", first);
    RunBackups backups;
    QVERIFY(!backups.done(path));
    backUp(backups, path);
    QVERIFY(backups.done(path));

    Bytes second = first;
    second[20] ^= 0xff;
    writeBytes(path, second);
    backUp(backups, path);
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup")), first);

    // Another run, once the backup is old, backs the file up again from what it holds then.
    setBack(folder.path("check.bin.trovela-backup"), std::chrono::hours(1));
    RunBackups nextRun;
    backUp(nextRun, path);
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup")), second);
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup.1")), first);
}

void BackupTest::replacesAnOlderBackupWithTheDocumentsPermissions() {
    TempFolder folder;
    const auto path = folder.write("check.bin", twoPointFile());
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const auto backup = folder.write("check.bin.trovela-backup", Bytes(5000, 0x77));
    fs::permissions(backup, fs::perms::all);
    setBack(backup, std::chrono::hours(1));
    RunBackups backups;
    backUp(backups, path);
    QCOMPARE(readBytes(backup), twoPointFile());
    QCOMPARE(modeOf(backup), mode_t(0600));
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup.1")), Bytes(5000, 0x77));
}

void BackupTest::keepsThreeGenerationsOverRuns() {
    TempFolder folder;
    const auto path = folder.root() / "check.bin";
    auto version = [](std::uint8_t mark) {
        Bytes bytes = twoPointFile();
        bytes[20] = mark;
        return bytes;
    };
    const auto backup = folder.path("check.bin.trovela-backup");
    // Each run writes the file once after backing it up; between runs the clock moves on
    // by the age given, set on every backup there.
    const auto run = [&](std::uint8_t mark, std::chrono::seconds since) {
        for (int generation = 0; generation <= olderBackupGenerations; ++generation) {
            if (fs::exists(backupPathFor(path, generation))) {
                setBack(backupPathFor(path, generation), since);
            }
        }
        writeBytes(path, version(mark));
        RunBackups backups;
        backUp(backups, path);
    };
    run(1, std::chrono::seconds(0));
    QCOMPARE(readBytes(backup), version(1));

    // A second run within ten minutes (a script's next command) keeps the first backup.
    run(2, std::chrono::seconds(9 * 60 + 50));
    QCOMPARE(readBytes(backup), version(1));
    QCOMPARE(folderEntries(folder.root()),
             (std::vector<std::string>{"check.bin", "check.bin.trovela-backup"}));

    run(3, std::chrono::seconds(10 * 60 + 1));
    QCOMPARE(readBytes(backup), version(3));
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup.1")), version(1));

    run(4, std::chrono::hours(2));
    run(5, std::chrono::hours(2));
    QCOMPARE(readBytes(backup), version(5));
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup.1")), version(4));
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup.2")), version(3));
    QCOMPARE(folderEntries(folder.root()),
             (std::vector<std::string>{"check.bin", "check.bin.trovela-backup",
                                       "check.bin.trovela-backup.1",
                                       "check.bin.trovela-backup.2"}));
}

void BackupTest::generationNamesFitTheFileSystem() {
    TempFolder folder;
    const auto path = folder.write(repeated("a", 255).c_str(), twoPointFile());
    const auto older = backupPathFor(path, 2);
    QCOMPARE(older.filename().string().size(), std::size_t(255));
    QVERIFY(older.filename().string().ends_with(".trovela-backup.2"));
    QVERIFY(older.filename() != backupPathFor(path, 1).filename());
}

void BackupTest::twoLinksToOneFileShareOneBackup() {
    TempFolder folder;
    const Bytes first = twoPointFile();
    const auto data = folder.write("data.bin", first);
    // A relative link target is looked up from the link's own folder, so both links lead to
    // data.bin.
    fs::create_symlink("data.bin", folder.path("a.bin"));
    fs::create_symlink("data.bin", folder.path("b.bin"));
    RunBackups backups;
    backUp(backups, folder.path("a.bin"));
    Bytes second = first;
    second[12] ^= 0xff;
    writeBytes(data, second);
    // The path is new to this run but the file is not. A record kept by the path as given would
    // back up the changed bytes here and lose the first ones.
    backUp(backups, folder.path("b.bin"));
    // Asked with the real path, which was not itself passed to backUp.
    QVERIFY(backups.done(data));
    QCOMPARE(readBytes(folder.path("data.bin.trovela-backup")), first);
}

void BackupTest::cannotBeWrittenSilently_data() {
    QTest::addColumn<bool>("lockFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("file-size limit below the file") << false;
}

void BackupTest::cannotBeWrittenSilently() {
    QFETCH(bool, lockFolder);
    TempFolder folder;
    // 4096 bytes, well over the 1000-byte limit used below, so the backup cannot be written whole.
    const Bytes original(4096, 0x42);
    const auto path = folder.write("check.bin", original);
    RunBackups backups;
    if (lockFolder) {
        // Confined to this block so that the folder is unlocked again before the checks below and
        // before TempFolder goes away.
        LockedFolder lock(folder.root());
        if (!lock.locked()) {
            QSKIP("this file system cannot lock a folder against root");
        }
        backUp(backups, path);
    } else {
        FileSizeLimit limit(1000);
        backUp(backups, path);
    }
    QVERIFY(backups.done(path)); // tried: a later write of the run does not try again
    // A backup that broke off partway must not remain, since it would look like a usable copy.
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
    QCOMPARE(readBytes(path), original);
}

void BackupTest::turnedOffMakesNothing() {
    TempFolder folder;
    const auto path = folder.write("check.bin", twoPointFile());
    RunBackups backups;
    backups.setEnabled(false);
    backUp(backups, path);
    // A switched-off backup does not count as tried, unlike one that failed, for which done() is
    // true.
    QVERIFY(!backups.done(path));
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
}

void BackupTest::writtenAheadFromTheBytesRead() {
    TempFolder folder;
    const Bytes read = twoPointFile();
    const auto path = folder.write("check.bin", read);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    {
        // Dropped unused (the edit was refused): nothing is left of it.
        RunBackups refused;
        auto document = FileHandle::open(path, Access::Read);
        QVERIFY(document.ok());
        refused.prepareFrom(path, *document, read);
    }
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});

    RunBackups backups;
    {
        auto document = FileHandle::open(path, Access::Read);
        QVERIFY(document.ok());
        backups.prepareFrom(path, *document, read);
    }
    // The backup holds the bytes given, not the file as it is by the write: the commit
    // that puts it in place has checked that the two are the same.
    Bytes later = read;
    later[20] ^= 0xff;
    writeBytes(path, later);
    backUp(backups, path);
    QVERIFY(backups.done(path));
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup")), read);
    QCOMPARE(modeOf(folder.path("check.bin.trovela-backup")), mode_t(0600));
    QCOMPARE(folderEntries(folder.root()),
             (std::vector<std::string>{"check.bin", "check.bin.trovela-backup"}));
}

QTEST_GUILESS_MAIN(BackupTest)
#include "backup.moc"
