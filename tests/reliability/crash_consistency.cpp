// Kills the command-line tool at random moments while it adds a point to a large
// file, and makes its writes fail part-way: the document is always either the old
// file or the new one, byte for byte, and its backup, once there, the old one. A kill
// leaves at most one named temporary file beside the document and nothing in the
// temporary folder, and never gets in the way of the next Add; a write past the
// file-size limit fails the command instead of killing it.

#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/backup.h"
#include "waypoint/file_access.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

const char* const cli = TROVELA_BINARY_DIR "/cli/trovela-cli";

/// Starts `trovela-cli add FILE --type np --point 1234.5,0,-77` with TMPDIR set to
/// temporaryFolder. fileSizeLimit > 0 caps the size of any file the child writes;
/// SIGXFSZ keeps its default action, which kills, unless the tool ignores it itself.
pid_t startAdd(const fs::path& file, const fs::path& temporaryFolder, rlim_t fileSizeLimit = 0) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit > 0) {
            rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::setenv("TMPDIR", temporaryFolder.c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string path = file.string();
        ::execl(cli, cli, "add", path.c_str(), "--type", "np", "--point", "1234.5,0,-77",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

/// The names in folder, but for the document's.
std::set<std::string> namesBeside(const fs::path& folder, const std::string& document = {}) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name != document) {
            names.insert(name);
        }
    }
    return names;
}

bool isTemporary(const std::string& name) {
    return name.starts_with(temporaryFileMarker);
}

/// The backup the tool makes of the document before it replaces it.
const std::string backupName = std::string("check.bin") + backupSuffix;

/// What a run added to the names of a folder.
std::vector<std::string> added(const std::set<std::string>& before,
                               const std::set<std::string>& after) {
    std::vector<std::string> names;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(names));
    return names;
}

} // namespace

class CrashConsistency : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void killedAddLeavesTheOldFileOrTheNewOne();
    void writeThatFailsPartWayLeavesTheOriginal_data();
    void writeThatFailsPartWayLeavesTheOriginal();
    void fileReplacedDuringAddIsNotWrittenOver();

  private:
    TempFolder m_folder;
    Bytes m_old, m_new;
    std::chrono::nanoseconds m_runTime{};
};

void CrashConsistency::initTestCase() {
    QVERIFY2(fs::exists(cli), cli);
    GeneratorOptions options;
    options.points = 12000;
    options.linksPerPoint = 4;
    options.seed = 7;
    m_old = generateCheckBin(options);
    const auto path = m_folder.write("reference.bin", m_old);
    fs::create_directory(m_folder.path("tmp-reference"));
    QElapsedTimer timer;
    timer.start();
    const int status = waitFor(startAdd(path, m_folder.path("tmp-reference")));
    m_runTime = std::chrono::nanoseconds(timer.nsecsElapsed());
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    m_new = readBytes(path);
    QCOMPARE(m_new.size(), m_old.size() + layout::pointRecordSize);
}

void CrashConsistency::killedAddLeavesTheOldFileOrTheNewOne() {
    const auto folder = m_folder.path("kills");
    const auto temporaryFolder = m_folder.path("kills-tmp");
    fs::create_directories(folder);
    fs::create_directories(temporaryFolder);
    const auto path = folder / "check.bin";
    std::mt19937 random(12345);
    // Kill moments spread over the whole run, a little past its end too. A loaded
    // machine runs the tool slower than the run timed at the start: the moments follow
    // the longest full run seen, and the kills go on past 200 until both outcomes came.
    auto runTime = m_runTime;
    std::uniform_int_distribution<long long> moment(0, runTime.count() * 5 / 4);
    int oldSeen = 0, newSeen = 0, namedLeftovers = 0, backupAt = -1;
    for (int kill = 0; kill < 200 || ((oldSeen == 0 || newSeen == 0) && kill < 1000); ++kill) {
        const QByteArray which = QString("kill %1").arg(kill).toUtf8();
        writeBytes(path, m_old);
        const auto besideBefore = namesBeside(folder, "check.bin");
        const auto temporaryBefore = namesBeside(temporaryFolder);
        const pid_t child = startAdd(path, temporaryFolder);
        const auto delay = std::chrono::nanoseconds(moment(random));
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        waitFor(child);
        const Bytes now = readBytes(path);
        QVERIFY2(now == m_old || now == m_new, which.constData());
        (now == m_old ? oldSeen : newSeen) += 1;

        // The temporary files (of the backup, then of the new file) are unnamed until
        // complete: a kill leaves at most the one that got its name and missed its
        // rename, and the backup. Nothing else, and nothing without a name that says
        // what it is; nothing at all in the temporary folder, which the tool never uses.
        int named = 0;
        for (const auto& name : added(besideBefore, namesBeside(folder, "check.bin"))) {
            QVERIFY2(isTemporary(name) || name == backupName,
                     qPrintable(which + ": " + name.c_str()));
            named += isTemporary(name) ? 1 : 0;
            backupAt = name == backupName ? kill : backupAt;
        }
        QVERIFY2(named <= 1, which.constData());
        QVERIFY2(added(temporaryBefore, namesBeside(temporaryFolder)).empty(), which.constData());
        if (fs::exists(folder / backupName)) {
            QVERIFY2(readBytes(folder / backupName) == m_old, which.constData());
        }
        namedLeftovers += named;

        // What the kills left so far must not stop the next Add from working.
        if (kill % 25 == 0) {
            writeBytes(path, m_old);
            QElapsedTimer timer;
            timer.start();
            const int status = waitFor(startAdd(path, temporaryFolder));
            runTime = std::max(runTime, std::chrono::nanoseconds(timer.nsecsElapsed()));
            moment = std::uniform_int_distribution<long long>(0, runTime.count() * 5 / 4);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            QCOMPARE(readBytes(path), m_new);
        }
    }
    qInfo("200 kills: %d left the old file, %d the new one; %d named temporary files left "
          "behind; the backup first there after kill %d",
          oldSeen, newSeen, namedLeftovers, backupAt);
    QVERIFY(oldSeen > 0);
    QVERIFY(newSeen > 0);
}

void CrashConsistency::writeThatFailsPartWayLeavesTheOriginal_data() {
    QTest::addColumn<qint64>("limit");
    // Half the file, or one byte more than the old file: the new file cannot be
    // written in full (EFBIG), and the backup that would precede its rename is not made.
    QTest::newRow("half the file") << qint64(-1);
    QTest::newRow("one byte past the old file") << qint64(1);
}

void CrashConsistency::writeThatFailsPartWayLeavesTheOriginal() {
    QFETCH(qint64, limit);
    const QByteArray row = QTest::currentDataTag();
    const auto folder = m_folder.path("limit") / row.constData();
    const auto temporaryFolder = folder / "tmp";
    fs::create_directories(temporaryFolder);
    const auto path = folder / "check.bin";
    writeBytes(path, m_old);
    const auto size = static_cast<rlim_t>(limit < 0 ? m_old.size() / 2 : m_old.size() + limit);
    const int status = waitFor(startAdd(path, temporaryFolder, size));
    // A failed write, not SIGXFSZ: the tool ends as on a full disk.
    QVERIFY(WIFEXITED(status));
    QVERIFY(WEXITSTATUS(status) != 0);
    QCOMPARE(readBytes(path), m_old);
    QCOMPARE(namesBeside(folder, "check.bin"), std::set<std::string>{"tmp"});
    QVERIFY(namesBeside(temporaryFolder).empty());
}

void CrashConsistency::fileReplacedDuringAddIsNotWrittenOver() {
    // Another program renames its own version over the document at a random moment of
    // the tool's run. Between the tool's read and its commit, the tool refuses with
    // status 2 and leaves that version as it is; before the read it adds to it; after
    // the commit it has added to the old file, and the other program's version follows.
    // Nothing locks the file: a rename in the microseconds between the tool's last
    // comparison and its own rename is still lost under the tool's new file.
    const auto folder = m_folder.path("replaced");
    const auto temporaryFolder = m_folder.path("replaced-tmp");
    fs::create_directories(folder);
    fs::create_directories(temporaryFolder);
    const auto path = folder / "check.bin";
    const auto theirs = folder / "theirs.bin";
    Bytes other = m_old;
    other[pointOffset(0) + layout::pointY] ^= 0x40;
    const auto addedToTheirs = [&] {
        writeBytes(path, other);
        const int status = waitFor(startAdd(path, temporaryFolder));
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? readBytes(path) : Bytes{};
    }();
    QVERIFY(!addedToTheirs.empty());

    std::mt19937 random(777);
    std::uniform_int_distribution<long long> moment(0, m_runTime.count());
    int refused = 0, done = 0;
    // Past 40 runs until one was refused: on a loaded machine the tool may start slower
    // than the run timed at the start, so that early renames come before its read.
    for (int run = 0; run < 40 || (refused == 0 && run < 400); ++run) {
        const QByteArray which = QString("run %1").arg(run).toUtf8();
        writeBytes(path, m_old);
        writeBytes(theirs, other);
        const pid_t child = startAdd(path, temporaryFolder);
        std::this_thread::sleep_for(std::chrono::nanoseconds(moment(random)));
        fs::rename(theirs, path);
        const int status = waitFor(child);
        QVERIFY2(WIFEXITED(status), which.constData());
        const Bytes now = readBytes(path);
        if (WEXITSTATUS(status) == 2) {
            QVERIFY2(now == other, which.constData());
            ++refused;
        } else {
            QVERIFY2(WEXITSTATUS(status) == 0, which.constData());
            QVERIFY2(now == addedToTheirs || now == other || now == m_new, which.constData());
            ++done;
        }
        for (const auto& name : namesBeside(folder, "check.bin")) {
            QVERIFY2(name == backupName, qPrintable(which + ": " + name.c_str()));
        }
        QVERIFY2(namesBeside(temporaryFolder).empty(), which.constData());
    }
    qInfo("40 replacements: %d refused, %d added", refused, done);
    QVERIFY(refused > 0);
}

QTEST_GUILESS_MAIN(CrashConsistency)
#include "crash_consistency.moc"
