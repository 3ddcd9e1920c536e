// Every writing command of trovela-cli and every write of the editor's core, run under
// an injector that fails the k-th file call (open, read, write, flush, truncate,
// rename, link, stat) with EIO or with ENOSPC, for k = 1, 2, ... until a run reaches no
// failure: with and without the backup, in a normal folder and in one that takes no new
// file. After every run the document holds its old bytes or the new ones, and the
// program said which; no temporary file is left beside it; the backup is the old
// document or absent.

#include "reliability/writers.h"
#include "support/read_only.h"
#include "waypoint/backup.h"
#include "waypoint/file_access.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTest>
#include <string_view>
#include <utility>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

const QString injector = QStringLiteral(TROVELA_FAULT_INJECTOR);

struct Run {
    int exitCode = -1;
    QString err;
    long calls = 0;
    bool failedOne = false;
};

Run runInjected(const WritingCommand& command, const QStringList& arguments, long failAt,
                const char* error, const fs::path& report) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", injector);
    environment.insert("TROVELA_FAULT_AT", QString::number(failAt));
    environment.insert("TROVELA_FAULT_ERRNO", error);
    environment.insert("TROVELA_FAULT_REPORT", QString::fromStdString(report.string()));
    environment.insert("TROVELA_FAULT_ARMED", command.program == cliProgram() ? "1" : "0");
    // AddressSanitizer otherwise refuses a library loaded before it.
    environment.insert("ASAN_OPTIONS",
                       environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    process.setProcessEnvironment(environment);
    process.start(command.program, arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    run.exitCode = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    QFile file(QString::fromStdString(report.string()));
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        run.calls = text.section('\n', 0, 0).section(' ', 1).toLong();
        run.failedOne = text.contains("failed ");
    }
    return run;
}

/// The document's bytes after command ran without a fault.
Bytes cleanResult(const WritingCommand& command) {
    TempFolder folder;
    const auto path = folder.write("check.bin", writersDocument());
    QProcess process;
    process.start(command.program, argumentsFor(command, path, false));
    process.waitForFinished(60000);
    if (process.exitCode() != 0) {
        qWarning() << command.name << "fails without a fault:" << process.readAllStandardError();
    }
    return readBytes(path);
}

} // namespace

class InjectedFaults : public QObject {
    Q_OBJECT
  private slots:
    void everyFailureLeavesOldOrNewAndSaysWhich_data();
    void everyFailureLeavesOldOrNewAndSaysWhich();
};

void InjectedFaults::everyFailureLeavesOldOrNewAndSaysWhich_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("readOnlyFolder");
    const auto commands = writingCommands();
    for (int i = 0; i < static_cast<int>(commands.size()); ++i) {
        // In a folder that takes no new file the backup cannot be made either: with it
        // turned off the runs would be those with it on, but for the attempt.
        for (const auto& [backup, readOnly] : {std::pair{true, false}, std::pair{false, false},
                                               std::pair{true, true}}) {
            const QString name = QString("%1, %2, %3")
                                     .arg(commands[i].name)
                                     .arg(backup ? "backup" : "no backup")
                                     .arg(readOnly ? "read-only folder" : "normal folder");
            QTest::newRow(name.toUtf8().constData()) << i << backup << readOnly;
        }
    }
}

void InjectedFaults::everyFailureLeavesOldOrNewAndSaysWhich() {
#ifndef __linux__
    QSKIP("the fault injector is an LD_PRELOAD library for Linux");
#endif
    QFETCH(int, command);
    QFETCH(bool, backup);
    QFETCH(bool, readOnlyFolder);
    const WritingCommand writer = writingCommands()[static_cast<std::size_t>(command)];
    // What the file holds just before the write the faults hit, and after it.
    Bytes old = writersDocument();
    Bytes written = cleanResult(writer);
    if (writer.undoesASave) {
        WritingCommand save = writer;
        save.arguments.replace(1, "save");
        written = old;
        old = cleanResult(save);
    }
    QVERIFY(written != old);

    TempFolder reports;
    TempFolder folder;
    const auto path = folder.write("check.bin", writersDocument());
    const auto backupPath = backupPathFor(path);
    std::optional<LockedFolder> locked;
    if (readOnlyFolder) {
        locked.emplace(folder.root());
        if (!locked->locked()) {
            QSKIP("this file system cannot lock a folder against root");
        }
    }
    const auto arguments = argumentsFor(writer, path, backup);
    int runs = 0;
    for (const char* error : {"EIO", "ENOSPC"}) {
        for (long k = 1;; ++k) {
#if defined(__SANITIZE_ADDRESS__)
            // Under the sanitizers, where each run costs several times as much, each call
            // fails once: EIO at the odd ones, ENOSPC at the even ones.
            if ((k % 2 == 1) != (std::string_view(error) == "EIO")) {
                continue;
            }
#endif
            QVERIFY2(k < 5000, "the runs do not come to an end");
            const auto report = reports.root() / ("report-" + std::to_string(runs++));
            const Run run = runInjected(writer, arguments, k, error, report);
            const QByteArray where =
                QString("%1 at call %2 of %3: exit %4, %5")
                    .arg(error)
                    .arg(k)
                    .arg(run.calls)
                    .arg(run.exitCode)
                    .arg(run.err.trimmed())
                    .toUtf8();
            QVERIFY2(run.exitCode >= 0 && run.exitCode <= 2, where.constData());
            const Bytes now = readBytes(path);
            if (run.exitCode == 0) {
                QVERIFY2(now == written, where.constData());
            } else {
                QVERIFY2(now == old, where.constData());
                QVERIFY2(!run.err.contains("damaged") && !run.err.contains("was written"),
                         where.constData());
            }
            for (const auto& name : folderEntries(folder.root())) {
                QVERIFY2(!name.starts_with(temporaryFileMarker), where.constData());
            }
            if (fs::exists(backupPath)) {
                QVERIFY2(backup && readBytes(backupPath) == writersDocument(), where.constData());
            }
            if (!run.failedOne) {
                QVERIFY2(run.exitCode == 0, where.constData());
                break;
            }
            writeBytes(path, writersDocument());
            if (!readOnlyFolder) {
                fs::remove(backupPath);
            }
        }
        writeBytes(path, writersDocument());
        if (!readOnlyFolder) {
            fs::remove(backupPath);
        }
    }
}

QTEST_GUILESS_MAIN(InjectedFaults)
#include "injected_faults.moc"
