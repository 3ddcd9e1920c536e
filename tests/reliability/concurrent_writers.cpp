// Two writers started together on one document, for a few hundred rounds each pair:
// trovela-cli against itself (add/add, delete/delete, link/link, unlink/add, move/add,
// fix/add) and the editor's core saving against trovela-cli add. Every write a writer
// reports as done is in the file afterwards (no update lost), a writer that reports
// nothing done left no trace, and the file is always whole.

#include "editor/editor.h"
#include "lang/ui_texts.h"
#include "reliability/writers.h"
#include "support/recording_feedback.h"
#include "waypoint/document_lock.h"

#include <QTest>
#include <QElapsedTimer>
#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// Each run costs several times as much under the sanitizers; the fewer rounds there
// still meet every interleaving the lock has to order.
constexpr int rounds = 50;
#else
constexpr int rounds = 200;
#endif

struct Writer {
    QString program;
    QStringList arguments; ///< "FILE" for the document
};

/// What a file shows of one writer's update.
using Shows = bool (*)(const std::vector<FixturePoint>& points);

struct Pair {
    const char* name;
    Writer first;
    Shows firstShows;
    Writer second;
    Shows secondShows;
    /// Two of the command-line tool: the second waits for the first's lock and then
    /// does its work on the file the first left. The editor instead refuses a file
    /// changed since it opened it.
    bool bothDoTheirWork = true;
};

bool hasPointAt(const std::vector<FixturePoint>& points, float x) {
    return std::any_of(points.begin(), points.end(),
                       [x](const FixturePoint& p) { return p.record.x == x; });
}

/// The link from the point at x to the point at toX, by the target's index.
bool hasLink(const std::vector<FixturePoint>& points, float x, float toX) {
    for (const auto& p : points) {
        if (p.record.x != x) {
            continue;
        }
        for (const auto& link : p.links) {
            if (link.target >= 0 && link.target < static_cast<int>(points.size()) &&
                points[static_cast<std::size_t>(link.target)].record.x == toX) {
                return true;
            }
        }
    }
    return false;
}

std::vector<Pair> pairs() {
    const QString cli = cliProgram();
    const QString core = coreWriterProgram();
    auto add = [&](const char* x) {
        return Writer{cli, {"add", "FILE", "--type", "np", "--point", QString(x) + ",0,0",
                            "--no-backup"}};
    };
    return {
        {"add/add", add("100"), [](const auto& p) { return hasPointAt(p, 100); }, add("200"),
         [](const auto& p) { return hasPointAt(p, 200); }},
        {"delete/delete", {cli, {"delete", "FILE", "--point", "0", "--no-backup"}},
         [](const auto& p) { return !hasPointAt(p, 10); }, {cli, {"delete", "FILE", "--point", "1"}},
         // Point 1 is the one at 20, or at 30 once point 0 went.
         [](const auto& p) { return !hasPointAt(p, 20) || !hasPointAt(p, 30); }},
        {"link/link", {cli, {"link", "FILE", "--from", "0", "--to", "3", "--no-backup"}},
         [](const auto& p) { return hasLink(p, 10, 40); },
         {cli, {"link", "FILE", "--from", "1", "--to", "2"}},
         [](const auto& p) { return hasLink(p, 20, 30); }},
        {"unlink/add", {cli, {"unlink", "FILE", "--from", "0", "--to", "1"}},
         [](const auto& p) { return !hasLink(p, 10, 20); }, add("300"),
         [](const auto& p) { return hasPointAt(p, 300); }},
        // build reads nothing of the file it replaces: an add that came first is gone
        // with the rest, and an add that came after adds to the built file.
        {"build/add", {cli, {"build", buildInput(), "--out", "FILE", "--no-backup"}},
         [](const auto& p) { return hasPointAt(p, 500) && hasPointAt(p, 600) && !hasPointAt(p, 10); },
         add("100"), [](const auto& p) { return hasPointAt(p, 100) || p.size() == 2; }},
        {"move/add", {cli, {"move", "FILE", "--point", "0", "--to", "35,0,0", "--no-backup"}},
         [](const auto& p) { return hasPointAt(p, 35) && !hasPointAt(p, 10); }, add("500"),
         [](const auto& p) { return hasPointAt(p, 500); }},
        {"fix/add", {cli, {"fix", "FILE", "--no-backup"}},
         [](const auto& p) {
             return std::all_of(p.begin(), p.end(), [](const FixturePoint& q) {
                 return q.record.linkCount2 == q.links.size();
             });
         },
         add("500"), [](const auto& p) { return hasPointAt(p, 500); }},
        {"editor save/add", {core, {"FILE", "save", "no-backup"}},
         [](const auto& p) { return !p.empty() && p[0].record.y == 1234.5f; }, add("400"),
         [](const auto& p) { return hasPointAt(p, 400); }, false},
    };
}

/// Another writer of ours, in a process of its own (a process holds its own locks once,
/// whatever it asks again): it locks path, holds the lock for heldFor milliseconds,
/// writes replacement over the file when there is one, and lets go. Returns once the
/// lock is held, with the process's id, or -1 when it could not take the lock.
pid_t lockInAnotherProcess(const fs::path& path, int heldFor, const Bytes& replacement = {}) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t holder = ::fork();
    if (holder == 0) {
        auto lock = DocumentLock::acquire(path);
        const char held = lock ? 'y' : 'n';
        [[maybe_unused]] const auto told = ::write(ready[1], &held, 1);
        ::usleep(static_cast<useconds_t>(heldFor) * 1000);
        if (!replacement.empty()) {
            writeBytes(path, replacement);
        }
        ::_exit(0);
    }
    char held = 0;
    const bool locked = ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
    return locked ? holder : -1;
}

QStringList withFile(const QStringList& arguments, const fs::path& file) {
    QStringList result;
    for (const auto& argument : arguments) {
        result << (argument == "FILE" ? QString::fromStdString(file.string()) : argument);
    }
    return result;
}

} // namespace

class ConcurrentWriters : public QObject {
    Q_OBJECT
  private slots:
    void noUpdateIsLost_data();
    void noUpdateIsLost();
    void aHeldLockMakesAWriterWait_data();
    void aHeldLockMakesAWriterWait();
    void buildWaitsForTheLockBeforeItLooksAtTheFile();
};

void ConcurrentWriters::noUpdateIsLost_data() {
    QTest::addColumn<int>("pair");
    const auto all = pairs();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        QTest::newRow(all[static_cast<std::size_t>(i)].name) << i;
    }
}

void ConcurrentWriters::noUpdateIsLost() {
    QFETCH(int, pair);
    const Pair writers = pairs()[static_cast<std::size_t>(pair)];
    TempFolder folder;
    const auto path = folder.path("check.bin");
    int bothDone = 0;
    for (int round = 0; round < rounds; ++round) {
        writeBytes(path, writersDocument());
        QProcess first;
        QProcess second;
        first.start(writers.first.program, withFile(writers.first.arguments, path));
        second.start(writers.second.program, withFile(writers.second.arguments, path));
        QVERIFY(first.waitForFinished(30000) && second.waitForFinished(30000));
        const Bytes result = readBytes(path);
        const QByteArray where = QString("round %1: exits %2 and %3: %4 %5")
                                     .arg(round)
                                     .arg(first.exitCode())
                                     .arg(second.exitCode())
                                     .arg(QString::fromUtf8(first.readAllStandardError()))
                                     .arg(QString::fromUtf8(second.readAllStandardError()))
                                     .toUtf8();
        QVERIFY2(wellFormed(result), where.constData());
        const auto points = decodeFile(result);
        // A write reported as done whose change is not in the file is a lost update.
        if (first.exitCode() == 0) {
            QVERIFY2(writers.firstShows(points), where.constData());
        }
        if (second.exitCode() == 0) {
            QVERIFY2(writers.secondShows(points), where.constData());
        }
        bothDone += first.exitCode() == 0 && second.exitCode() == 0;
    }
    // The lock makes the second writer wait, not fail.
    if (writers.bothDoTheirWork) {
        QCOMPARE(bothDone, rounds);
    }
}

void ConcurrentWriters::aHeldLockMakesAWriterWait_data() {
    QTest::addColumn<int>("heldFor"); // milliseconds
    QTest::addColumn<bool>("editor"); // the editor's core in this process, else trovela-cli
    QTest::newRow("let go within the wait: the write follows") << 700 << false;
    QTest::newRow("held past the wait: nothing is written") << 5600 << false;
    QTest::newRow("editor: held past the wait, told, nothing written") << 5600 << true;
}

void ConcurrentWriters::aHeldLockMakesAWriterWait() {
    QFETCH(int, heldFor);
    QFETCH(bool, editor);
    TempFolder folder;
    const auto path = folder.write("check.bin", writersDocument());
    Editor core;
    RecordingFeedback told;
    core.setNoticeFeedback(&told);
    QCOMPARE(core.open(path).status, OpenStatus::Opened);
    const pid_t holder = lockInAnotherProcess(path, heldFor);
    QVERIFY(holder > 0);

    if (editor) {
        QCOMPARE(core.saveY(55.0).error().code, ErrorCode::Locked);
        int status = 0;
        ::waitpid(holder, &status, 0);
        QCOMPARE(told.messages().size(), std::size_t(1));
        QCOMPARE(told.messages()[0].caption,
                 std::string(messageText(Message::FileLockedCaption, 'e')));
        QCOMPARE(readBytes(path), writersDocument());
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QProcess writer;
    writer.start(cliProgram(), {"add", QString::fromStdString(path.string()), "--type", "np",
                                "--point", "100,0,0"});
    QVERIFY(writer.waitForFinished(30000));
    const qint64 waited = clock.elapsed();
    const QString err = QString::fromUtf8(writer.readAllStandardError());
    int status = 0;
    ::waitpid(holder, &status, 0);
    if (heldFor < 5000) {
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY(hasPointAt(decodeFile(readBytes(path)), 100));
        QVERIFY2(waited >= heldFor / 2, QByteArray::number(waited).constData());
        return;
    }
    QCOMPARE(writer.exitCode(), 2);
    QVERIFY2(err.contains("locked by another writer") && err.contains("nothing added"),
             err.toUtf8().constData());
    QCOMPARE(readBytes(path), writersDocument());
    QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
}

void ConcurrentWriters::buildWaitsForTheLockBeforeItLooksAtTheFile() {
    // The other writer changes the file while build waits: a build that looked at the
    // file before the lock would find it changed since and give up.
    TempFolder folder;
    const auto path = folder.write("check.bin", writersDocument());
    const pid_t holder = lockInAnotherProcess(path, 700, buildFile({{point(70, 0, 0), {}}}));
    QVERIFY(holder > 0);
    QProcess writer;
    writer.start(cliProgram(), {"build", buildInput(), "--out",
                                QString::fromStdString(path.string()), "--no-backup"});
    QVERIFY(writer.waitForFinished(30000));
    int status = 0;
    ::waitpid(holder, &status, 0);
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    const auto points = decodeFile(readBytes(path));
    QCOMPARE(points.size(), std::size_t(2));
    QVERIFY(hasPointAt(points, 500) && hasPointAt(points, 600));
}

QTEST_GUILESS_MAIN(ConcurrentWriters)
#include "concurrent_writers.moc"
