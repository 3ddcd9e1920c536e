// The command-line tool given a path that is no check.bin file (a pipe, a device, a
// symlink loop), or a check.bin in a folder that takes no new file: it ends at once
// and changes nothing, or in the locked folder adds as anywhere else.

#include "support/fixtures.h"
#include "support/read_only.h"
#include "waypoint/file_access.h"

#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

const char* const cli = TROVELA_BINARY_DIR "/cli/trovela-cli";

enum class Hostile { Fifo, DevZero, SymlinkToDevZero, SymlinkLoop };

/// Runs trovela-cli with arguments and TMPDIR set to temporaryFolder; its exit status,
/// or -1 when it was still running after ten seconds (it is then killed).
int runTool(const std::vector<std::string>& arguments, const fs::path& temporaryFolder) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TMPDIR", temporaryFolder.c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(cli)};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(cli, argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

Q_DECLARE_METATYPE(Hostile)

class HostilePaths : public QObject {
    Q_OBJECT
  private slots:
    void toolEndsAtOnceAndChangesNothing_data();
    void toolEndsAtOnceAndChangesNothing();
    void toolAddsInALockedFolder();
};

void HostilePaths::toolEndsAtOnceAndChangesNothing_data() {
    QTest::addColumn<Hostile>("kind");
    QTest::addColumn<QString>("command");
    for (const char* command : {"info", "check", "dump", "add"}) {
        QTest::addRow("fifo, %s", command) << Hostile::Fifo << command;
        QTest::addRow("/dev/zero, %s", command) << Hostile::DevZero << command;
        QTest::addRow("symlink to /dev/zero, %s", command) << Hostile::SymlinkToDevZero << command;
        QTest::addRow("symlink loop, %s", command) << Hostile::SymlinkLoop << command;
    }
}

void HostilePaths::toolEndsAtOnceAndChangesNothing() {
    QFETCH(Hostile, kind);
    QFETCH(QString, command);
    QVERIFY2(fs::exists(cli), cli);
    TempFolder folder;
    fs::create_directory(folder.path("tmp"));
    fs::path path = folder.path("check.bin");
    switch (kind) {
    case Hostile::Fifo:
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Hostile::DevZero:
        path = "/dev/zero";
        break;
    case Hostile::SymlinkToDevZero:
        fs::create_symlink("/dev/zero", path);
        break;
    case Hostile::SymlinkLoop:
        fs::create_symlink("check.bin", path);
        break;
    }
    std::vector<std::string> arguments{command.toStdString(), path.string()};
    if (command == "add") {
        arguments.insert(arguments.end(), {"--type", "np", "--point", "1,2,3"});
    }
    // Exit status 2: the file cannot be read or written.
    QCOMPARE(runTool(arguments, folder.path("tmp")), 2);
    QVERIFY(fs::is_character_file("/dev/zero"));
    if (kind == Hostile::Fifo) {
        QVERIFY(fs::is_fifo(path));
    } else if (kind != Hostile::DevZero) {
        QVERIFY(fs::is_symlink(path));
    }
    const std::vector<std::string> left = kind == Hostile::DevZero
                                              ? std::vector<std::string>{"tmp"}
                                              : std::vector<std::string>{"check.bin", "tmp"};
    QCOMPARE(folderEntries(folder.root()), left);
    QVERIFY(folderEntries(folder.path("tmp")).empty());
}

void HostilePaths::toolAddsInALockedFolder() {
    // Once in an open folder, once in one that takes no new file: the same bytes.
    Bytes expected;
    for (const bool locked : {false, true}) {
        TempFolder folder;
        fs::create_directory(folder.path("tmp"));
        fs::create_directory(folder.path("data"));
        const auto path = folder.write("data/check.bin", twoPointFile());
        std::optional<LockedFolder> lock;
        if (locked) {
            lock.emplace(folder.path("data"));
            if (!lock->locked()) {
                QSKIP("this file system cannot lock a folder against root");
            }
        }
        QCOMPARE(runTool({"add", path.string(), "--type", "bars", "--point", "20,0,0", "--point",
                          "25,0,0"},
                         folder.path("tmp")),
                 0);
        lock.reset();
        // The backup only where the folder takes it; the tool uses no temporary folder.
        const std::vector<std::string> left =
            locked ? std::vector<std::string>{"check.bin"}
                   : std::vector<std::string>{"check.bin", "check.bin.trovela-backup"};
        QCOMPARE(folderEntries(folder.path("data")), left);
        QVERIFY(folderEntries(folder.path("tmp")).empty());
        if (locked) {
            QVERIFY(readBytes(path) == expected);
        } else {
            expected = readBytes(path);
            QVERIFY(expected.size() > twoPointFile().size() + 2 * layout::pointRecordSize);
        }
    }
}

QTEST_GUILESS_MAIN(HostilePaths)
#include "hostile_paths.moc"
