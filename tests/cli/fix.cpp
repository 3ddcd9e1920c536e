// trovela-cli fix and check --format json, run as a user runs them.

#include "waypoint/fixes.h"

#include "support/checked_files.h"
#include "support/cli_runs.h"
#include "tools/generators/checkbin_generator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

QString str(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

/// Self-link at point 0, N.P. number 7 twice, three bytes after the last link.
Bytes brokenFile() {
    // The points lie at (0, 0, 0) and (3, 4, 0), so the 5 given in the links between them is their
    // true distance, and the links in both directions give the checker nothing to report.
    PointRecord a = point(0), b = point(3, 4, 0);
    a.np = 7;
    b.np = 7;
    Bytes bytes = checkedFile({{a, {{1, 1, 5}, {0, 1, 0}}}, {b, {{0, 1, 5}}}});
    bytes.insert(bytes.end(), {1, 2, 3});
    return bytes;
}

} // namespace

// Each slot makes its own TempFolder, so the tests share no files and can run in any order.
class CliFixTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs fix three times on one file, each run starting from what the last one left: first with
    // no kind named, then with two kinds named, then with nothing left to mend.
    void fixWritesTheFixedFileOnce() {
        TempFolder folder;
        const auto file = folder.write("check.bin", brokenFile());
        const CliRun run = runCli({"fix", str(file)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(run.out, QString("self-link point 0 link 1: link to 0 deleted\n"));
        // A plain fix removes only the self-link. The expected bytes therefore keep number 7 in
        // both points and the three bytes at the end, the two faults that need naming.
        Bytes expected = checkedFile({{point(0), {{1, 1, 5}}}, {point(3, 4, 0), {{0, 1, 5}}}});
        storeInt16(expected.data() + pointOffset(0) + layout::pointNp, 7);
        storeInt16(expected.data() + pointOffset(1) + layout::pointNp, 7);
        expected.insert(expected.end(), {1, 2, 3});
        QCOMPARE(readBytes(file), expected);
        QCOMPARE(readBytes(folder.path("check.bin.trovela-backup")), brokenFile());

        // Named, the kinds that wait for a name are mended too.
        const CliRun named =
            runCli({"fix", str(file), "--kind", "duplicate-np", "--kind", "size-mismatch"});
        QCOMPARE(named.exitCode, 0);
        // The lines come in the tool's own order, not that of the --kind options: size-mismatch
        // was named last and is reported first. Point 0 keeps number 7, and only the later holder,
        // point 1, gets a new one.
        QCOMPARE(named.out, QString("size-mismatch file: the 3 bytes after the last link cut "
                                    "off\n"
                                    "duplicate-np point 1: N.P. number 7 set to 1\n"));
        QCOMPARE(recordFindings(readBytes(file)), QString());
        // Nothing left to do: nothing printed, nothing written.
        const Bytes done = readBytes(file);
        const CliRun again = runCli({"fix", str(file), "--no-backup"});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, QString());
        QCOMPARE(readBytes(file), done);
    }

    void dryRunWritesNothing() {
        TempFolder folder;
        const auto file = folder.write("check.bin", brokenFile());
        const CliRun run = runCli({"fix", str(file), "--dry-run", "--kind", "self-link"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString("self-link point 0 link 1: link to 0 deleted\n"));
        QCOMPARE(readBytes(file), brokenFile());
        // Comparing the whole folder listing shows that a dry run leaves no backup behind either.
        QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{"check.bin"});
    }

    // QtTest calls this before exitStatuses, which then runs once per row. The arguments follow
    // "fix FILE", and no row may change the file.
    void exitStatuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::newRow("a kind named remains")
            << QStringList{"--kind", "isolated-point", "--dry-run"} << 1
            << "not fixed: warning point 2: no link leaves it and no link leads to it\n";
        // The isolated point is still there, but as its kind was not named it is neither printed
        // nor counted against the exit status.
        QTest::newRow("what remains without a name is no failure") << QStringList{} << 0 << "";
        QTest::newRow("no such kind") << QStringList{"--kind", "bogus"} << 2 << "";
    }

    void exitStatuses() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        TempFolder folder;
        auto points = soundPair();
        // This point has no links in or out. It follows the two of soundPair(), so its index is 2,
        // the number in the expected message.
        points.push_back({point(10), {}});
        const Bytes bytes = checkedFile(points);
        const auto file = folder.write("check.bin", bytes);
        const CliRun run = runCli(QStringList{"fix", str(file)} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        QCOMPARE(readBytes(file), bytes);
        QCOMPARE(runCli({"fix", str(folder.path("missing.bin"))}).exitCode, 2);
    }

    // Rebuilds the text report from the JSON and compares the two. What the text does not show
    // (kind, fix and arguments) is compared with the findings of a check made in this process.
    void jsonReportSaysWhatTheTextSays() {
        TempFolder folder;
        auto files = checkedFiles();
        GeneratorOptions options;
        options.points = 500;
        files.push_back({"generated", generateCheckBin(options), {}});
        files.push_back({"broken", brokenFile(), {}});
        for (const auto& checked : files) {
            const auto file = folder.write("check.bin", checked.bytes);
            const CliRun text = runCli({"check", str(file)});
            const CliRun json = runCli({"check", str(file), "--format", "json"});
            QCOMPARE(json.exitCode, text.exitCode);
            QJsonParseError error;
            const auto document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(checked.name.c_str()));
            const QJsonObject report = document.object();
            const QJsonArray findings = report["findings"].toArray();
            const auto inProcess = checkWaypointImage(parseWaypointImage(checked.bytes));
            // Must come before the loop, which uses the same index for both lists.
            QCOMPARE(std::size_t(findings.size()), inProcess.size());
            QString lines;
            int errors = 0;
            for (qsizetype i = 0; i < findings.size(); ++i) {
                const QJsonObject f = findings[i].toObject();
                QString line = f["level"].toString() + " ";
                // Only an explicit null gives "file". A missing key reads as undefined, not null,
                // and would give "point 0" here and " link 0" below, so the comparison with the
                // text would fail.
                line += f["point"].isNull() ? QString("file")
                                            : QString("point %1").arg(f["point"].toInt());
                if (!f["link"].isNull()) {
                    line += QString(" link %1").arg(f["link"].toInt());
                }
                lines += line + ": " + f["message"].toString() + "\n";
                errors += f["level"].toString() == "error";
                const Finding& expected = inProcess[std::size_t(i)];
                QCOMPARE(f["kind"].toString().toStdString(), std::string(kindName(expected.kind)));
                QCOMPARE(f["fix"].toBool(), expected.fixable);
                QStringList arguments;
                for (const auto& a : f["arguments"].toArray()) {
                    arguments << a.toString();
                }
                QStringList expectedArguments;
                for (const auto& a : expected.arguments) {
                    expectedArguments << QString::fromStdString(a);
                }
                QCOMPARE(arguments, expectedArguments);
            }
            QCOMPARE(lines, text.out);
            QCOMPARE(report["errors"].toInt(), errors);
            // Whatever is not an error must count as a warning, so the two totals add up to the
            // number of findings.
            QCOMPARE(report["warnings"].toInt(), int(findings.size()) - errors);
        }
    }
};

QTEST_GUILESS_MAIN(CliFixTest)
#include "fix.moc"
