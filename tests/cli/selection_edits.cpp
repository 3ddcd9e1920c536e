// trovela-cli delete with several --point and trovela-cli set-y: several deletions in one
// commit give the bytes of single deletions from the highest index down, set-y the
// bytes of the editor's Y save; refusals leave the file as it was (exit 1), a wrong
// command line writes nothing (exit 2).

#include "editor/editor.h"
#include "support/cli_runs.h"
#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/number_text.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

Bytes network() {
    GeneratorOptions options;
    options.points = 60;
    options.seed = 33;
    options.oneWayShare = 0.2;
    return generateCheckBin(options);
}

CliRun run(const QStringList& arguments, const std::filesystem::path& file) {
    return runCli(withFile(arguments, file) << "--no-backup");
}

/// The file after the editor's Y save of y on each point.
Bytes savedByTheEditor(const std::filesystem::path& path, const QList<int>& points,
                       const std::function<double(float)>& y) {
    defaultReplaceOptions().flush = false;
    Editor editor;
    editor.resetRouteOptions();
    if (editor.open(path).status != OpenStatus::Opened) {
        return {};
    }
    for (const int k : points) {
        const PointView shown = editor.showIndex(k);
        if (!shown.point || !editor.saveY(y(shown.point->y))) {
            return {};
        }
    }
    return readBytes(path);
}

} // namespace

class CliSelectionEdits : public QObject {
    Q_OBJECT
  private slots:
    void severalDeletionsAreSingleOnesFromTheHighest_data() {
        QTest::addColumn<QList<int>>("points");
        QTest::newRow("two") << QList<int>{10, 40};
        QTest::newRow("given in any order, one twice") << QList<int>{31, 0, 59, 31, 7};
        QTest::newRow("neighbours") << QList<int>{20, 21, 22, 23};
    }
    void severalDeletionsAreSingleOnesFromTheHighest() {
        QFETCH(QList<int>, points);
        TempFolder folder;
        const auto several = folder.write("several.bin", network());
        const auto single = folder.write("single.bin", network());
        QStringList arguments{"delete", "FILE"};
        for (const int k : points) {
            arguments << "--point" << QString::number(k);
        }
        const CliRun all = run(arguments, several);
        QCOMPARE(all.exitCode, 0);
        QVERIFY2(all.err.isEmpty(), qPrintable(all.err));

        QList<int> descending = points;
        std::sort(descending.rbegin(), descending.rend());
        descending.erase(std::unique(descending.begin(), descending.end()), descending.end());
        for (const int k : descending) {
            QCOMPARE(run({"delete", "FILE", "--point", QString::number(k)}, single).exitCode, 0);
        }
        QCOMPARE(readBytes(several), readBytes(single));
        // What it prints: the links of the points that stay into the points that went.
        int removed = 0;
        const auto file = decodeFile(network());
        for (int k = 0; k < static_cast<int>(file.size()); ++k) {
            for (const LinkRecord& link : file[static_cast<std::size_t>(k)].links) {
                removed += !points.contains(k) && points.contains(link.target);
            }
        }
        QVERIFY(removed > 0);
        QCOMPARE(all.out, QString::number(removed) + "\n");
        QCOMPARE(runCli({"check", cliArgument(several)}).exitCode, 0); // no error
    }

    void setYWritesWhatTheYSaveWrites_data() {
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QList<int>>("points");
        QTest::addColumn<std::function<double(float)>>("y");
        QTest::newRow("to") << QStringList{"--to", "12.25"} << QList<int>{3, 17}
                            << std::function<double(float)>([](float) { return 12.25; });
        QTest::newRow("to, many digits")
            << QStringList{"--to", "9.41"} << QList<int>{0}
            << std::function<double(float)>([](float) { return 9.41; });
        QTest::newRow("by, in double")
            << QStringList{"--by", "-0.1"} << QList<int>{5, 2, 59}
            << std::function<double(float)>([](float y) { return double(y) - 0.1; });
    }
    void setYWritesWhatTheYSaveWrites() {
        QFETCH(QStringList, change);
        QFETCH(QList<int>, points);
        QFETCH(std::function<double(float)>, y);
        TempFolder folder;
        const auto cli = folder.write("cli.bin", network());
        const auto editor = folder.write("editor.bin", network());
        QStringList arguments{"set-y", "FILE"};
        for (const int k : points) {
            arguments << "--point" << QString::number(k);
        }
        const CliRun done = run(arguments + change, cli);
        QCOMPARE(done.exitCode, 0);
        QVERIFY(readBytes(cli) != network());
        QList<int> ascending = points;
        std::sort(ascending.begin(), ascending.end());
        QString printed;
        for (const int k : ascending) {
            printed += QString("%1 %2\n").arg(k).arg(QString::fromStdString(
                floatText(loadFloat32(readBytes(cli).data() + pointOffset(k) + layout::pointY))));
        }
        QCOMPARE(done.out, printed);
        QCOMPARE(readBytes(cli), savedByTheEditor(editor, points, y));
    }

    void refusalsLeaveTheFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString unchanged = "; the file is unchanged\n";
        QTest::newRow("delete every point")
            << QStringList{"delete", "FILE", "--point", "0", "--point", "1", "--point", "2"} << 1
            << "these are all the file's points, and a file without points could never grow "
               "again" +
                   unchanged;
        QTest::newRow("delete a point that is none")
            << QStringList{"delete", "FILE", "--point", "1", "--point", "3"} << 1
            << "point 3 does not exist: the file has points 0 to 2" + unchanged;
        QTest::newRow("set-y beyond float32")
            << QStringList{"set-y", "FILE", "--point", "2", "--point", "1", "--by", "1e39"} << 1
            << "the new Y of point 1 is not a finite number within float32's range" + unchanged;
        QTest::newRow("set-y to no number")
            << QStringList{"set-y", "FILE", "--point", "0", "--to", "nan"} << 1
            << "the new Y of point 0 is not a finite number within float32's range" + unchanged;
        QTest::newRow("set-y without a value")
            << QStringList{"set-y", "FILE", "--point", "0"} << 2 << "--to or --by is required\n";
        QTest::newRow("set-y with both values")
            << QStringList{"set-y", "FILE", "--point", "0", "--to", "1", "--by", "1"} << 2
            << "--to excludes --by\n";
        QTest::newRow("set-y with a decimal comma")
            << QStringList{"set-y", "FILE", "--point", "0", "--to", "1,5"} << 2
            << "--to: '1,5' is not a number with '.' as decimal separator\n";
        QTest::newRow("set-y without a point")
            << QStringList{"set-y", "FILE", "--to", "1"} << 2 << "--point is required\n";
    }
    void refusalsLeaveTheFile() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TempFolder folder;
        const Bytes original = buildFile(
            {{point(0, 1), {{1, 1, 10}}}, {point(10, 3e38f), {{0, 1, 10}}}, {point(20), {}}});
        const auto file = folder.write("check.bin", original);
        const CliRun refused = runCli(withFile(arguments, file));
        QCOMPARE(refused.exitCode, exitCode);
        QCOMPARE(refused.out, QString());
        const QString first = refused.err.section('\n', 0, 0) + "\n";
        QCOMPARE(first, exitCode == 1 ? "trovela-cli: " + cliArgument(file) + ": " + message
                                      : "trovela-cli: " + message);
        QCOMPARE(readBytes(file), original);
        QVERIFY(!std::filesystem::exists(folder.path("check.bin.trovela-backup")));
    }

    void anIndexAfterTheLastPointIsNoFile() {
        // Each --point takes one index: FILE may follow them.
        TempFolder folder;
        const auto file = folder.write("check.bin", network());
        const CliRun done =
            runCli({"delete", "--point", "3", "--point", "4", cliArgument(file), "--no-backup"});
        QCOMPARE(done.exitCode, 0);
        QVERIFY2(done.err.isEmpty(), qPrintable(done.err));
        QCOMPARE(loadInt32(readBytes(file).data() + layout::pointCountOffset), 58);
    }
};

QTEST_GUILESS_MAIN(CliSelectionEdits)
#include "selection_edits.moc"
