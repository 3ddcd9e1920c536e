// trovela-cli with a standard output that cannot be written: onto a full disk
// (/dev/full) or closed. A command that only reports fails with "write error" and exit
// status 2; one that changes the file refuses to start when its output is closed, and
// once its change is made and its report lost, says so and exits 3.

#include "support/checked_files.h"
#include "support/cli_runs.h"
#include "support/fixtures.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

/// Three points with links both ways between 0 and 1; the checker finds a target
/// outside the file in point 2's one link.
Bytes threePoints() {
    return buildFile(
        {{point(0), {{1, 1, 10}}}, {point(10), {{0, 1, 10}}}, {point(20, 0, 0, 1), {{7, 1, 5}}}});
}

/// The sample's dump runs to several times stdio's buffer, so that a write fails
/// before the last flush too.
const QString sample = QStringLiteral(TROVELA_TEST_DATA "/../../examples/sample-check.bin");

} // namespace

Q_DECLARE_METATYPE(trovela::test::CliOutput)

class CliOutputErrors : public QObject {
    Q_OBJECT
  private slots:
    void reportsThatCannotBeWritten_data();
    void reportsThatCannotBeWritten();
    void nothingWrittenIsNothingLost();
    void changesWhoseReportIsLost_data() { changes(); }
    void changesWhoseReportIsLost();
    void noChangeWhileTheOutputIsClosed_data() { changes(); }
    void noChangeWhileTheOutputIsClosed();
    void aClosedStreamTakesNoFileText_data();
    void aClosedStreamTakesNoFileText();

  private:
    void changes();
};

void CliOutputErrors::reportsThatCannotBeWritten_data() {
    QTest::addColumn<QStringList>("arguments"); ///< "FILE" stands for a copy of threePoints()
    QTest::addColumn<CliOutput>("output");
    QTest::addColumn<QString>("reason");
    const QString full = "No space left on device";
    const QString closed = "Bad file descriptor";
    QTest::newRow("info, full") << QStringList{"info", "FILE"} << CliOutput::Full << full;
    QTest::newRow("info, closed") << QStringList{"info", "FILE"} << CliOutput::Closed << closed;
    QTest::newRow("check with an error, full")
        << QStringList{"check", "FILE"} << CliOutput::Full << full;
    QTest::newRow("dump of the sample, full")
        << QStringList{"dump", sample} << CliOutput::Full << full;
    QTest::newRow("dump of the sample as CSV, closed")
        << QStringList{"dump", sample, "--format", "csv"} << CliOutput::Closed << closed;
    QTest::newRow("--help, full") << QStringList{"--help"} << CliOutput::Full << full;
    QTest::newRow("help of a command, closed")
        << QStringList{"dump", "--help"} << CliOutput::Closed << closed;
    QTest::newRow("--version, full") << QStringList{"--version"} << CliOutput::Full << full;
}

void CliOutputErrors::reportsThatCannotBeWritten() {
    QFETCH(QStringList, arguments);
    QFETCH(CliOutput, output);
    QFETCH(QString, reason);
    TempFolder folder;
    const CliRun run =
        runCli(withFile(arguments, folder.write("check.bin", threePoints())), output);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, "trovela-cli: write error: " + reason + "\n");
}

void CliOutputErrors::nothingWrittenIsNothingLost() {
    // A sound file's check prints nothing: with its output closed nothing is lost.
    TempFolder folder;
    const auto file = folder.write("check.bin", checkedFile(soundPair()));
    const CliRun run = runCli({"check", cliArgument(file)}, CliOutput::Closed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
}

void CliOutputErrors::changes() {
    QTest::addColumn<QStringList>("arguments"); ///< after FILE
    QTest::addColumn<QString>("done");          ///< what the tool says it did
    QTest::addColumn<QString>("undone");        ///< what it says it left undone
    QTest::newRow("add") << QStringList{"add", "--type", "np", "--point", "5,0,0"}
                         << "the point was added"
                         << "nothing added";
    QTest::newRow("delete") << QStringList{"delete", "--point", "1"} << "point 1 was deleted"
                            << "nothing deleted";
    QTest::newRow("link") << QStringList{"link", "--from", "2", "--to", "0"}
                          << "the link from point 2 to point 0 was added"
                          << "no link added";
    QTest::newRow("link both ways")
        << QStringList{"link", "--from", "0", "--to", "2", "--both-ways"}
        << "the links between point 0 and point 2 were added"
        << "no link added";
    QTest::newRow("unlink") << QStringList{"unlink", "--from", "1", "--to", "0"}
                            << "the links from point 1 to point 0 were deleted"
                            << "no link deleted";
    QTest::newRow("move") << QStringList{"move", "--point", "0", "--to", "15,0,0"}
                          << "point 0 was moved to point 1"
                          << "nothing moved";
    QTest::newRow("fix") << QStringList{"fix"} << "3 changes were made" << "nothing fixed";
}

void CliOutputErrors::changesWhoseReportIsLost() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, done);
    TempFolder folder;
    const auto reference = folder.write("reference.bin", threePoints());
    const auto file = folder.write("check.bin", threePoints());
    QCOMPARE(runCli(QStringList{arguments[0], cliArgument(reference)} + arguments.mid(1)).exitCode,
             0);

    const CliRun run =
        runCli(QStringList{arguments[0], cliArgument(file)} + arguments.mid(1), CliOutput::Full);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.err, "trovela-cli: " + cliArgument(file) + ": " + done +
                          ", but the report of it was lost: write error: No space left on "
                          "device\n");
    QCOMPARE(readBytes(file), readBytes(reference));
    QCOMPARE(readBytes(folder.path("check.bin.trovela-backup")), threePoints());
}

void CliOutputErrors::noChangeWhileTheOutputIsClosed() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, undone);
    TempFolder folder;
    const auto file = folder.write("check.bin", threePoints());
    const CliRun run =
        runCli(QStringList{arguments[0], cliArgument(file)} + arguments.mid(1), CliOutput::Closed);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err,
             "trovela-cli: " + cliArgument(file) + ": standard output is closed; " + undone + "\n");
    QCOMPARE(readBytes(file), threePoints());
    QVERIFY(!fs::exists(folder.path("check.bin.trovela-backup")));
}

void CliOutputErrors::aClosedStreamTakesNoFileText_data() {
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Refused while the file is open for writing: the complaint is written then.
    QTest::newRow("delete in a file without points")
        << buildFile({}) << QStringList{"delete", "FILE", "--point", "0"} << 1;
    QTest::newRow("link in a file shorter than its header")
        << Bytes{0xDF, 0xCE, 0xAB} << QStringList{"link", "FILE", "--from", "0", "--to", "1"} << 1;
    QTest::newRow("a change made")
        << threePoints() << QStringList{"delete", "FILE", "--point", "1"} << 0;
}

void CliOutputErrors::aClosedStreamTakesNoFileText() {
    // The file opened for writing would take the closed standard error's number, and
    // what the tool says there would land in the file.
    QFETCH(Bytes, bytes);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    TempFolder folder;
    const auto reference = folder.write("reference.bin", bytes);
    const auto file = folder.write("check.bin", bytes);
    arguments << "--no-backup";
    QCOMPARE(runCli(withFile(arguments, reference)).exitCode, exitCode);
    const CliRun run = runCli(withFile(arguments, file), CliOutput::ErrorsClosed);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(readBytes(file), readBytes(reference));
}

QTEST_GUILESS_MAIN(CliOutputErrors)
#include "output_errors.moc"
