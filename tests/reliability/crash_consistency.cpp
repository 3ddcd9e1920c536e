// Kills the command-line tool at random moments while it adds a point to a large
// file, and makes its writes fail part-way: the document is always either the old
// file or the new one, byte for byte, and what a kill leaves behind never gets in
// the way of the next Add.

#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/file_access.h"

#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <thread>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trovela;
using namespace trovela::test;

namespace {

const char* const cli = TROVELA_BINARY_DIR "/cli/trovela-cli";

/// Starts `trovela-cli add FILE --type np --point 1234.5,0,-77`; fileSizeLimit > 0 caps
/// the size of any file the child writes, with SIGXFSZ ignored so writes fail instead.
pid_t startAdd(const std::filesystem::path& file, rlim_t fileSizeLimit = 0) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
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

std::vector<std::filesystem::path> leftovers(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(temporaryFileMarker) != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

} // namespace

class CrashConsistency : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void killedAddLeavesTheOldFileOrTheNewOne();
    void writeThatFailsPartWayLeavesTheOriginal();

  private:
    TempFolder m_folder;
    Bytes m_old, m_new;
    std::chrono::nanoseconds m_runTime{};
};

void CrashConsistency::initTestCase() {
    QVERIFY2(std::filesystem::exists(cli), cli);
    GeneratorOptions options;
    options.points = 12000;
    options.linksPerPoint = 4;
    options.seed = 7;
    m_old = generateCheckBin(options);
    const auto path = m_folder.write("reference.bin", m_old);
    QElapsedTimer timer;
    timer.start();
    const int status = waitFor(startAdd(path));
    m_runTime = std::chrono::nanoseconds(timer.nsecsElapsed());
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    m_new = readBytes(path);
    QCOMPARE(m_new.size(), m_old.size() + layout::pointRecordSize);
}

void CrashConsistency::killedAddLeavesTheOldFileOrTheNewOne() {
    const auto folder = m_folder.path("kills");
    std::filesystem::create_directories(folder);
    const auto path = folder / "check.bin";
    std::mt19937 random(12345);
    // Kill moments spread over the whole run, a little past its end too.
    std::uniform_int_distribution<long long> moment(0, m_runTime.count() * 5 / 4);
    int oldSeen = 0, newSeen = 0;
    for (int kill = 0; kill < 200; ++kill) {
        writeBytes(path, m_old);
        const pid_t child = startAdd(path);
        const auto delay = std::chrono::nanoseconds(moment(random));
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        waitFor(child);
        const Bytes now = readBytes(path);
        QVERIFY2(now == m_old || now == m_new, qPrintable(QString("kill %1").arg(kill)));
        (now == m_old ? oldSeen : newSeen) += 1;
        // What the kill left must not stop the next Add from working.
        if (kill % 25 == 0) {
            writeBytes(path, m_old);
            const int status = waitFor(startAdd(path));
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            QCOMPARE(readBytes(path), m_new);
        }
    }
    qInfo("200 kills: %d left the old file, %d the new one, %zu temporary files left behind",
          oldSeen, newSeen, leftovers(folder).size());
    QVERIFY(oldSeen > 0);
    QVERIFY(newSeen > 0);
}

void CrashConsistency::writeThatFailsPartWayLeavesTheOriginal() {
    const auto folder = m_folder.path("limit");
    std::filesystem::create_directories(folder);
    const auto path = folder / "check.bin";
    writeBytes(path, m_old);
    // Room for half of the new file: the temporary file's write fails with EFBIG.
    const int status = waitFor(startAdd(path, m_old.size() / 2));
    QVERIFY(WIFEXITED(status));
    QVERIFY(WEXITSTATUS(status) != 0);
    QCOMPARE(readBytes(path), m_old);
    QVERIFY(leftovers(folder).empty());
}

QTEST_GUILESS_MAIN(CrashConsistency)
#include "crash_consistency.moc"
