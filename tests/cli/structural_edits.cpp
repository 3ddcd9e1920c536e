// trovela-cli delete, link, unlink and move: the bytes the editor writes for the same
// edit, what they print, trovela-cli check clean on every result of a clean file, indexes
// read as decimal, the refusals (exit 1, the file unchanged), the files that cannot be
// read or written and the indexes or coordinates that are no number (exit 2), and the
// backup.

#include "waypoint/structural_edits.h"

#include "editor/editor.h"
#include "support/checked_files.h"
#include "support/cli_runs.h"
#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/number_text.h"

#include <QProcess>
#include <QTest>
#include <unistd.h>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

QString str(const fs::path& path) {
    return QString::fromStdString(path.string());
}

/// A sound generated network: the checker finds nothing in it.
Bytes network() {
    // The rows compute their expected output from one call and each test edits the result of
    // another, so the options must stay constant for both calls to describe the same file.
    GeneratorOptions options;
    // Points are numbered from 0, so 60 points give 0 to 59. The rows below name 59 as the last
    // point and would need new numbers if this changed.
    options.points = 60;
    options.seed = 21;
    options.oneWayShare = 0.2;
    return generateCheckBin(options);
}

/// The editor's edit of the same file, as the window makes it.
using EditorEdit = std::function<StructuralOutcome(Editor&, Feedback&)>;

Bytes throughTheEditor(const fs::path& path, const EditorEdit& edit) {
    defaultReplaceOptions().flush = false;
    Editor editor;
    SilentFeedback feedback;
    editor.resetRouteOptions();
    if (editor.open(path).status != OpenStatus::Opened) {
        return {};
    }
    editor.showIndex(0);
    if (!edit(editor, feedback).done()) {
        return {};
    }
    return readBytes(path);
}

/// A link of point 0 to point 1, and point 1 with one link back.
Bytes pair() {
    // Points are numbered by their place in the list, so point(10) is point 1 here. The first
    // number of a link is the point it leads to: {1, 1, 10} under point 0 leads to point 1.
    return buildFile({{point(0), {{1, 1, 10}}}, {point(10), {{0, 1, 10}}}});
}

} // namespace

// The test table stores each cell by its metatype. The macro specializes a Qt template, so it must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(EditorEdit)

class CliStructuralEdits : public QObject {
    Q_OBJECT
  private slots:
    void theToolWritesWhatTheEditorWrites_data();
    void theToolWritesWhatTheEditorWrites();
    void unlinkDeletesEveryLinkBetweenThePair();
    void moveKeepsDistancesWhenTold();
    void indexesAreDecimal_data();
    void indexesAreDecimal();
    void indexesThatAreNoDecimalNumber_data();
    void indexesThatAreNoDecimalNumber();
    void refusals_data();
    void refusals();
    void filesThatCannotBeReadOrWritten_data();
    void filesThatCannotBeReadOrWritten();
    void theBackupUnlessToldNot();
};

void CliStructuralEdits::theToolWritesWhatTheEditorWrites_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<EditorEdit>("edit");
    QTest::addColumn<QString>("output");
    const Bytes file = network();
    // The links into the points deleted, and the rows the new links take.
    const auto into = [&file](std::int32_t j) { return *linksInto(file, 60, j); };
    const auto rowOf = [&file](std::int32_t k) {
        return QString::number(decodeFile(file)[static_cast<std::size_t>(k)].record.linkCount);
    };
    QTest::newRow("delete the first point")
        << QStringList{"delete", "--point", "0"}
        << EditorEdit([](Editor& e, Feedback&) { return e.deletePoint(0); })
        << QString::number(into(0)) + "\n";
    QTest::newRow("delete a point in the middle")
        << QStringList{"delete", "--point", "31"}
        << EditorEdit([](Editor& e, Feedback&) { return e.deletePoint(31); })
        << QString::number(into(31)) + "\n";
    QTest::newRow("delete the last point")
        << QStringList{"delete", "--point", "59"}
        << EditorEdit([](Editor& e, Feedback&) { return e.deletePoint(59); })
        << QString::number(into(59)) + "\n";
    QTest::newRow("link one way") << QStringList{"link", "--from", "3", "--to", "50"}
                                  << EditorEdit([](Editor& e, Feedback& f) {
                                         return e.addLink(3, 50, false, f);
                                     })
                                  << rowOf(3) + "\n";
    QTest::newRow("link both ways")
        << QStringList{"link", "--from", "44", "--to", "2", "--both-ways"}
        << EditorEdit([](Editor& e, Feedback& f) { return e.addLink(44, 2, true, f); })
        << rowOf(44) + "\n" + rowOf(2) + "\n";
    QTest::newRow("move to the front")
        << QStringList{"move", "--point", "30", "--to", "-2600.5,3,100"}
        << EditorEdit([](Editor& e, Feedback&) {
               return e.movePoint({30, -2600.5, 3, 100});
           })
        << "0\n";
    QTest::newRow("move to the end") << QStringList{"move", "--point", "0", "--to", "2600,1.25,-40"}
                                     << EditorEdit([](Editor& e, Feedback&) {
                                            return e.movePoint({0, 2600, 1.25, -40});
                                        })
                                     << "59\n";
    // Its own X, typed as the shortest text that gives it back: the place stays.
    const float x31 = decodeFile(file)[31].record.x;
    QTest::newRow("move in place, a new Y and Z")
        << QStringList{"move", "--point", "31", "--to",
                       QString::fromStdString(floatText(x31)) + ",-7.5,12"}
        << EditorEdit([x31](Editor& e, Feedback&) {
               return e.movePoint({31, x31, -7.5, 12});
           })
        << "31\n";
}

void CliStructuralEdits::theToolWritesWhatTheEditorWrites() {
    QFETCH(QStringList, arguments);
    QFETCH(EditorEdit, edit);
    QFETCH(QString, output);
    TempFolder folder;
    const Bytes original = network();
    QCOMPARE(recordFindings(original), QString());
    const auto viaCli = folder.write("cli.bin", original);
    const auto viaEditor = folder.write("editor.bin", original);

    arguments.insert(1, str(viaCli));
    arguments << "--no-backup";
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(run.out, output);
    const Bytes cli = readBytes(viaCli);
    QVERIFY(cli != original);
    QCOMPARE(cli, throughTheEditor(viaEditor, edit));
    const CliRun check = runCli({"check", str(viaCli)});
    QCOMPARE(check.exitCode, 0);
    QCOMPARE(recordFindings(cli), QString());
}

void CliStructuralEdits::unlinkDeletesEveryLinkBetweenThePair() {
    TempFolder folder;
    const auto file =
        folder.write("check.bin", buildFile({{point(0), {{1, 1, 10}, {2, 1, 20}, {1, 1, 10}}},
                                             {point(10), {{0, 1, 10}, {2, 1, 10}}},
                                             {point(20), {{1, 1, 10}}}}));
    CliRun run = runCli({"unlink", str(file), "--from", "0", "--to", "1", "--no-backup"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("2\n"));
    QCOMPARE(readBytes(file), buildFile({{point(0), {{2, 1, 20}}},
                                         {point(10), {{0, 1, 10}, {2, 1, 10}}},
                                         {point(20), {{1, 1, 10}}}}));
    run = runCli({"unlink", str(file), "--from", "2", "--to", "1", "--both-ways", "--no-backup"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("2\n"));
    QCOMPARE(readBytes(file),
             buildFile({{point(0), {{2, 1, 20}}}, {point(10), {{0, 1, 10}}}, {point(20), {}}}));
    QCOMPARE(runCli({"check", str(file)}).exitCode, 0);
}

void CliStructuralEdits::moveKeepsDistancesWhenTold() {
    TempFolder folder;
    const auto file = folder.write("check.bin", pair());
    CliRun run = runCli(
        {"move", str(file), "--point", "0", "--to", "20,0,0", "--keep-distances", "--no-backup"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("1\n"));
    QCOMPARE(readBytes(file), buildFile({{point(10), {{1, 1, 10}}}, {point(20), {{0, 1, 10}}}}));
    run = runCli({"move", str(file), "--point", "1", "--to", "40,0,0", "--no-backup"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readBytes(file), buildFile({{point(10), {{1, 1, 30}}}, {point(40), {{0, 1, 30}}}}));
}

void CliStructuralEdits::indexesAreDecimal_data() {
    // Each index option, written with leading zeros, against the same edit written
    // plainly: the leading zeros are no octal prefix.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("plain");
    const Bytes file = network();
    const QString target = QString::number(decodeFile(file)[5].links[0].target);
    QTest::newRow("delete --point 010")
        << QStringList{"delete", "--point", "010"} << QStringList{"delete", "--point", "10"};
    QTest::newRow("delete --point 09")
        << QStringList{"delete", "--point", "09"} << QStringList{"delete", "--point", "9"};
    QTest::newRow("link --from 007 --to 0040")
        << QStringList{"link", "--from", "007", "--to", "0040"}
        << QStringList{"link", "--from", "7", "--to", "40"};
    QTest::newRow("move --point 010") << QStringList{"move", "--point", "010", "--to", "-2600,0,0"}
                                      << QStringList{"move", "--point", "10", "--to", "-2600,0,0"};
    QTest::newRow("unlink --from 05 --to 0...")
        << QStringList{"unlink", "--from", "05", "--to", "00" + target}
        << QStringList{"unlink", "--from", "5", "--to", target};
}

void CliStructuralEdits::indexesAreDecimal() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, plain);
    TempFolder folder;
    const auto zeros = folder.write("zeros.bin", network());
    const auto reference = folder.write("plain.bin", network());
    arguments.insert(1, str(zeros));
    plain.insert(1, str(reference));
    const CliRun run = runCli(arguments << "--no-backup");
    const CliRun plainRun = runCli(plain << "--no-backup");
    QCOMPARE(plainRun.exitCode, 0);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, plainRun.out);
    QCOMPARE(readBytes(zeros), readBytes(reference));
}

void CliStructuralEdits::indexesThatAreNoDecimalNumber_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); ///< the first line on standard error
    const QString notAnIndex =
        "' is not a point index: decimal digits, with '-' before a negative one";
    QTest::newRow("hex") << QStringList{"delete", "--point", "0x10"}
                         << "--point: '0x10" + notAnIndex;
    QTest::newRow("a fraction") << QStringList{"delete", "--point", "1.5"}
                                << "--point: '1.5" + notAnIndex;
    QTest::newRow("an exponent") << QStringList{"delete", "--point", "1e3"}
                                 << "--point: '1e3" + notAnIndex;
    QTest::newRow("a plus sign") << QStringList{"delete", "--point", "+1"}
                                 << "--point: '+1" + notAnIndex;
    QTest::newRow("empty") << QStringList{"delete", "--point", ""} << "--point: '" + notAnIndex;
    QTest::newRow("beyond 32 bits") << QStringList{"delete", "--point", "4294967296"}
                                    << "--point: '4294967296' is beyond the range of a point index";
    QTest::newRow("binary, --from")
        << QStringList{"link", "--from", "0b1", "--to", "1"} << "--from: '0b1" + notAnIndex;
    QTest::newRow("a space, --to")
        << QStringList{"link", "--from", "1", "--to", " 1"} << "--to: ' 1" + notAnIndex;
    QTest::newRow("octal digits, --from of unlink")
        << QStringList{"unlink", "--from", "0o7", "--to", "1"} << "--from: '0o7" + notAnIndex;
    QTest::newRow("a trailing sign, --to of unlink")
        << QStringList{"unlink", "--from", "1", "--to", "1-"} << "--to: '1-" + notAnIndex;
    QTest::newRow("a fraction, --point of move")
        << QStringList{"move", "--point", "2.0", "--to", "1,2,3"} << "--point: '2.0" + notAnIndex;
    QTest::newRow("two numbers, --to of move")
        << QStringList{"move", "--point", "1", "--to", "1,2"}
        << "--to: '1,2' is not X,Y,Z, three numbers with '.' as decimal separator";
    QTest::newRow("a decimal comma, --to of move")
        << QStringList{"move", "--point", "1", "--to", "1,5;2;3"}
        << "--to: '1,5;2;3' is not X,Y,Z, three numbers with '.' as decimal separator";
}

void CliStructuralEdits::indexesThatAreNoDecimalNumber() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TempFolder folder;
    const auto file = folder.write("check.bin", network());
    arguments.insert(1, str(file));
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.section('\n', 0, 0), "trovela-cli: " + message);
    QCOMPARE(readBytes(file), network());
    QVERIFY(!fs::exists(folder.path("check.bin.trovela-backup")));
}

void CliStructuralEdits::refusals_data() {
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("delete the only point")
        << buildFile({{point(0), {}}}) << QStringList{"delete", "--point", "0"}
        << "point 0 is the file's only point, and a file without points could never grow "
           "again; the file is unchanged";
    QTest::newRow("delete a point the file lacks")
        << pair() << QStringList{"delete", "--point", "2"}
        << "point 2 does not exist: the file has points 0 to 1; the file is unchanged";
    QTest::newRow("delete point -1")
        << pair() << QStringList{"delete", "--point", "-1"} << "point -1 does not exist";
    Bytes cut = pair();
    cut.resize(cut.size() - 1);
    QTest::newRow("delete in a file cut short")
        << cut << QStringList{"delete", "--point", "0"}
        << "its counts run past the end of the file; the file is unchanged";
    QTest::newRow("delete in a file without points")
        << buildFile({}) << QStringList{"delete", "--point", "0"}
        << "pointCount 0 is outside 1..32767; nothing deleted";
    QTest::newRow("delete in a file shorter than its header")
        << Bytes{0xDF, 0xCE, 0xAB} << QStringList{"delete", "--point", "0"}
        << "only 3 bytes, shorter than the 8-byte header; nothing deleted";
    QTest::newRow("link that exists")
        << pair() << QStringList{"link", "--from", "1", "--to", "0"}
        << "a link from point 1 to point 0 exists already; the file is unchanged";
    QTest::newRow("link to itself") << pair() << QStringList{"link", "--from", "1", "--to", "1"}
                                    << "a link from point 1 to itself is refused";
    std::vector<LinkRecord> full(255, {1, 1, 10});
    const Bytes crowded = buildFile({{point(0), full}, {point(10), {}}, {point(20), {}}});
    QTest::newRow("link from a point with 255 links")
        << crowded << QStringList{"link", "--from", "0", "--to", "2"}
        << "point 0 already has 255 links, the most a point can have; the file is unchanged";
    QTest::newRow("link both ways where the way back is refused")
        << crowded << QStringList{"link", "--from", "2", "--to", "0", "--both-ways"}
        << "point 0 already has 255 links";
    QTest::newRow("unlink a pair without a link")
        << pair() << QStringList{"unlink", "--from", "0", "--to", "0"}
        << "there is no link from point 0 to point 0; the file is unchanged";
    QTest::newRow("move a point the file lacks")
        << pair() << QStringList{"move", "--point", "2", "--to", "1,2,3"}
        << "point 2 does not exist: the file has points 0 to 1; the file is unchanged";
    QTest::newRow("move to a Y that is no number")
        << pair() << QStringList{"move", "--point", "1", "--to", "1,nan,3"}
        << "X, Y and Z must be finite numbers within float32's range; the file is unchanged";
    QTest::newRow("move to an X past float32")
        << pair() << QStringList{"move", "--point", "1", "--to", "1e39,2,3"}
        << "X, Y and Z must be finite numbers within float32's range; the file is unchanged";
    QTest::newRow("move to a distance past float32")
        << buildFile({{point(-3e38f), {{1, 1, 10}}}, {point(10), {}}})
        << QStringList{"move", "--point", "1", "--to", "3e38,0,0"}
        << "the distance from point 0 to point 1 does not fit a float32; the file is unchanged";
    QTest::newRow("unlink both ways a pair without links")
        << buildFile({{point(0), {}}, {point(10), {}}})
        << QStringList{"unlink", "--from", "1", "--to", "0", "--both-ways"}
        << "there is no link between point 1 and point 0; the file is unchanged";
}

void CliStructuralEdits::refusals() {
    QFETCH(Bytes, bytes);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    TempFolder folder;
    const auto file = folder.write("check.bin", bytes);
    arguments.insert(1, str(file));
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("trovela-cli: " + str(file) + ": " + reason), qPrintable(run.err));
    QCOMPARE(readBytes(file), bytes);
    // A refused edit is no write: no backup either.
    QVERIFY(!fs::exists(folder.path("check.bin.trovela-backup")));
}

void CliStructuralEdits::filesThatCannotBeReadOrWritten_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("delete, no such file")
        << QStringList{"delete", "missing.bin", "--point", "0"} << "no such file";
    QTest::newRow("link, a read-only file")
        << QStringList{"link", "read-only.bin", "--from", "0", "--to", "1"}
        << "cannot be written; no link added";
    QTest::newRow("unlink, a folder")
        << QStringList{"unlink", ".", "--from", "0", "--to", "1"} << "is a folder, not a file";
    QTest::newRow("delete, a point that is no number")
        << QStringList{"delete", "read-only.bin", "--point", "x"} << "";
    QTest::newRow("move, a read-only file")
        << QStringList{"move", "read-only.bin", "--point", "0", "--to", "1,2,3"}
        << "cannot be written; nothing moved";
    QTest::newRow("move without --to")
        << QStringList{"move", "read-only.bin", "--point", "0"} << "";
    QTest::newRow("link without --to") << QStringList{"link", "read-only.bin", "--from", "0"} << "";
}

void CliStructuralEdits::filesThatCannotBeReadOrWritten() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    TempFolder folder;
    // User 65534 must be able to enter the folder. Opening it fully also leaves the file's own
    // mode as what prevents the write.
    std::filesystem::permissions(folder.root(), std::filesystem::perms::all);
    const auto readOnly = folder.write("read-only.bin", pair());
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    QProcess process;
    // The rows use relative names such as missing.bin and the dot for the folder itself, so the
    // tool has to start inside the temporary folder.
    process.setWorkingDirectory(str(folder.root()));
    // Root may write anything: as root the tool runs as the unprivileged user 65534.
    if (::getuid() == 0) {
        // This runs in the child between fork and exec. The group is changed first, because after
        // setuid the process no longer has the right to do so. Code 99 differs from the expected
        // 2, so a failed change shows up.
        process.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(99);
            }
        });
    }
    process.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(reason), qPrintable(err));
    QCOMPARE(readBytes(readOnly), pair());
}

void CliStructuralEdits::theBackupUnlessToldNot() {
    TempFolder folder;
    const Bytes original = buildFile({{point(0), {}}, {point(10), {}}, {point(20), {}}});
    const auto file = folder.write("check.bin", original);
    const auto backup = folder.path("check.bin.trovela-backup");
    QCOMPARE(runCli({"link", str(file), "--from", "0", "--to", "2"}).exitCode, 0);
    QCOMPARE(readBytes(backup), original);
    const Bytes linked = readBytes(file);
    setBack(backup, std::chrono::minutes(11));
    QCOMPARE(runCli({"unlink", str(file), "--from", "0", "--to", "2"}).exitCode, 0);
    QCOMPARE(readBytes(backup), linked);
    QCOMPARE(readBytes(file), original);
    QCOMPARE(runCli({"delete", str(file), "--point", "1", "--no-backup"}).exitCode, 0);
    QCOMPARE(readBytes(backup), linked);
    QCOMPARE(readBytes(file), buildFile({{point(0), {}}, {point(20), {}}}));
}

// The main made here has a QCoreApplication and no GUI application, so the test runs without a
// display.
QTEST_GUILESS_MAIN(CliStructuralEdits)
#include "structural_edits.moc"
