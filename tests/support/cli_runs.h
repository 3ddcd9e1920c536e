#pragma once

// Runs the trovela-cli of this build as a process of its own, as a user runs it.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtDebug>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace trovela::test {

struct CliRun {
    int exitCode = -1; ///< -1 when it did not finish normally
    QString out;
    QString err;
};

/// A path as a command-line argument.
inline QString cliArgument(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

/// arguments with each word "FILE" replaced by file.
inline QStringList withFile(QStringList arguments, const std::filesystem::path& file) {
    arguments.replaceInStrings(QRegularExpression("^FILE$"), cliArgument(file));
    return arguments;
}

/// Where trovela-cli's standard output goes: read back by the test, onto a full disk
/// (/dev/full), or nowhere, the process started with it closed; or standard error closed.
enum class CliOutput { Captured, Full, Closed, ErrorsClosed };

/// Runs trovela-cli with arguments and waits for it (a minute at most).
inline CliRun runCli(const QStringList& arguments, CliOutput output = CliOutput::Captured) {
    QProcess process;
    if (output == CliOutput::Full) {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    }
#ifdef Q_OS_UNIX
    if (output == CliOutput::Closed || output == CliOutput::ErrorsClosed) {
        const int fd = output == CliOutput::Closed ? STDOUT_FILENO : STDERR_FILENO;
        process.setChildProcessModifier([fd] { ::close(fd); });
    }
#endif
    process.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"), arguments);
    CliRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning() << "trovela-cli did not finish normally:" << arguments;
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace trovela::test
