// Kills the command-line tool at random moments while it adds a point to a large
// file, and makes its writes fail part-way: the document is always either the old
// file or the new one, byte for byte. A kill leaves at most one named temporary file,
// beside the document or in the temporary folder, which never gets in the way of the
// next Add; a write past the file-size limit fails the command instead of killing it.

#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"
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

/// The tool's working copy of the document, which it keeps in the temporary folder
/// while it adds and which a kill leaves there.
bool isWorkingCopy(const std::string& name) {
    return name.starts_with("trovela-cli-add-");
}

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
    // Kill moments spread over the whole run, a little past its end too.
    std::uniform_int_distribution<long long> moment(0, m_runTime.count() * 5 / 4);
    int oldSeen = 0, newSeen = 0, namedLeftovers = 0, workingCopies = 0;
    for (int kill = 0; kill < 200; ++kill) {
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

        // The temporary files are unnamed until complete: a kill leaves at most the one
        // that got its name and missed its rename, in either folder, and the tool's
        // working copy. Nothing else, and nothing without a name that says what it is.
        int named = 0, copies = 0;
        for (const auto& name : added(besideBefore, namesBeside(folder, "check.bin"))) {
            QVERIFY2(isTemporary(name), qPrintable(which + ": " + name.c_str()));
            ++named;
        }
        for (const auto& name : added(temporaryBefore, namesBeside(temporaryFolder))) {
            QVERIFY2(isTemporary(name) || isWorkingCopy(name),
                     qPrintable(which + ": " + name.c_str()));
            (isTemporary(name) ? named : copies) += 1;
        }
        QVERIFY2(named <= 1, which.constData());
        QVERIFY2(copies <= 1, which.constData());
        namedLeftovers += named;
        workingCopies += copies;

        // What the kills left so far must not stop the next Add from working.
        if (kill % 25 == 0) {
            writeBytes(path, m_old);
            const int status = waitFor(startAdd(path, temporaryFolder));
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            QCOMPARE(readBytes(path), m_new);
        }
    }
    qInfo("200 kills: %d left the old file, %d the new one; %d named temporary files and %d "
          "working copies left behind",
          oldSeen, newSeen, namedLeftovers, workingCopies);
    QVERIFY(oldSeen > 0);
    QVERIFY(newSeen > 0);
}

void CrashConsistency::writeThatFailsPartWayLeavesTheOriginal_data() {
    QTest::addColumn<qint64>("limit");
    // Half the file: the working copy cannot be made. One byte more than the old file:
    // the copy is made, the rewrite that adds the point fails with EFBIG.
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

QTEST_GUILESS_MAIN(CrashConsistency)
#include "crash_consistency.moc"
