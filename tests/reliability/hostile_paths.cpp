// The command-line tool given a path that is no check.bin file it may read (missing, a
// folder, a pipe, a device, a symlink loop, a file it may not read), or a check.bin in
// a folder that takes no new file: it ends at once, says what the path is and changes
// nothing, or in the locked folder adds as anywhere else.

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

enum class Hostile {
    Missing,
    Folder,
    Fifo,
    DevZero,
    SymlinkToDevZero,
    SymlinkLoop,
    Unreadable,
    Regular
};

/// The user the tool runs as where the test runs as root, who may read anything.
constexpr uid_t unprivileged = 65534;

/// Runs trovela-cli with arguments and TMPDIR set to temporaryFolder; its exit status,
/// or -1 when it was still running after ten seconds (it is then killed). Its standard
/// error goes to errorLog when one is given. With asUnprivileged, a tool started by
/// root runs as the unprivileged user.
int runTool(const std::vector<std::string>& arguments, const fs::path& temporaryFolder,
            const fs::path& errorLog = {}, bool asUnprivileged = false) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TMPDIR", temporaryFolder.c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        const int err =
            errorLog.empty() ? null : ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        if (asUnprivileged && ::getuid() == 0 &&
            (::setgid(unprivileged) != 0 || ::setuid(unprivileged) != 0)) {
            ::_exit(126);
        }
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
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason"); ///< what the message says after "FILE: "
    struct Kind {
        const char* name;
        Hostile kind;
        const char* reason;
    };
    const Kind kinds[] = {
        {"missing", Hostile::Missing, "no such file"},
        {"folder", Hostile::Folder, "is a folder, not a file"},
        {"fifo", Hostile::Fifo, "is not a regular file"},
        {"/dev/zero", Hostile::DevZero, "is not a regular file"},
        {"symlink to /dev/zero", Hostile::SymlinkToDevZero, "is not a regular file"},
        {"symlink loop", Hostile::SymlinkLoop, "too many levels of symbolic links"},
        {"unreadable file", Hostile::Unreadable, "permission denied"},
    };
    for (const char* command : {"info", "check", "dump", "add"}) {
        for (const Kind& kind : kinds) {
            // Exit status 2: the file cannot be read or written.
            QTest::addRow("%s, %s", kind.name, command) << kind.kind << command << 2 << kind.reason;
        }
    }
    for (const char* command : {"info", "check", "dump"}) {
        QTest::addRow("regular file, %s", command) << Hostile::Regular << command << 0 << "";
    }
}

void HostilePaths::toolEndsAtOnceAndChangesNothing() {
    QFETCH(Hostile, kind);
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QVERIFY2(fs::exists(cli), cli);
    TempFolder folder;
    TempFolder logs;
    fs::create_directory(folder.path("tmp"));
    fs::path path = folder.path("check.bin");
    const Bytes bytes = twoPointFile();
    switch (kind) {
    case Hostile::Missing:
        break;
    case Hostile::Folder:
        fs::create_directory(path);
        break;
    case Hostile::Regular:
        writeBytes(path, bytes);
        break;
    case Hostile::Unreadable:
        // The folders on the way stay open to the unprivileged user: only the file's
        // own permission keeps it out.
        fs::permissions(folder.root(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        writeBytes(path, bytes);
        fs::permissions(path, fs::perms::none);
        break;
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
    const fs::path log = logs.path("err.txt");
    QCOMPARE(runTool(arguments, folder.path("tmp"), log, kind == Hostile::Unreadable), status);
    const Bytes written = readBytes(log);
    const QString err = QString::fromUtf8(reinterpret_cast<const char*>(written.data()),
                                          static_cast<qsizetype>(written.size()));
    const QString line =
        QString("trovela-cli: %1: %2").arg(QString::fromStdString(path.string()), reason);
    if (reason.isEmpty()) {
        QCOMPARE(err, QString());
    } else if (command == "add") {
        QVERIFY2(err.startsWith(line), qPrintable(err)); // it may say more: nothing added
        QCOMPARE(err.count('\n'), 1);
    } else {
        QCOMPARE(err, line + '\n');
    }

    QVERIFY(fs::is_character_file("/dev/zero"));
    switch (kind) {
    case Hostile::Fifo:
        QVERIFY(fs::is_fifo(path));
        break;
    case Hostile::Folder:
        QVERIFY(fs::is_directory(path) && fs::is_empty(path));
        break;
    case Hostile::SymlinkToDevZero:
    case Hostile::SymlinkLoop:
        QVERIFY(fs::is_symlink(path));
        break;
    case Hostile::Unreadable:
        fs::permissions(path, fs::perms::owner_read);
        [[fallthrough]];
    case Hostile::Regular:
        QVERIFY(readBytes(path) == bytes);
        break;
    default:
        break;
    }
    const bool leftNothing = kind == Hostile::DevZero || kind == Hostile::Missing;
    const std::vector<std::string> left = leftNothing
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
