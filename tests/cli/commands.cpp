/*
 * Runs trovela-cli as a process on small, generated or damaged files and compares its exit code,
 * its two output streams and the file it leaves with what is expected. The expectation is either
 * text written out in the rows or comes from the core library in this process: the reference
 * functions parse the whole image in memory, and addThroughCore drives an Editor over a second
 * copy of the file. Rows come from the _data slots, and bytes go into a fresh TempFolder, so tests
 * do not depend on each other. Only within the backup test does each run start from what the last
 * one left.
 */
#include "editor/editor.h"
#include "support/checked_files.h"
#include "support/cli_runs.h"
#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"
#include "waypoint/checker.h"
#include "waypoint/number_text.h"

#include <QProcess>
#include <QTest>
#include <limits>
#include <map>
#include <unistd.h>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

QString str(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

/// Two points that show every kind of float text: a short decimal, an integral
/// value, an exponent, NaN and both infinities; the second has no links.
Bytes twoPoints() {
    // The file is 84 bytes: 8 of header, two records of 30 and two links of 8. info_data states
    // that size, and the dump tests spell out the values below, so a change here has to be made
    // there too.
    PointRecord a = point(0.1f, -2.5f, 10.0f);
    a.nen1 = 185, a.nen2 = 9991, a.nen31 = 255, a.nen32 = 255, a.nen4 = 153, a.nen5 = 11812,
    a.nen6 = 828;
    // buildFile sets linkCount from the list of links; linkCount2 is the record's own and has to
    // be set to agree.
    a.linkCount2 = 2;
    PointRecord b = point(1e8f, std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::infinity());
    b.type = -32766;
    b.np = 7;
    b.nen1 = -1, b.nen32 = 124;
    return buildFile(
        {{a, {{1, 2, 0.3f}, {0, 255, std::numeric_limits<float>::infinity()}}}, {b, {}}});
}

/// The window's steps for each point, driven through the core.
std::vector<std::int32_t> addThroughCore(const std::filesystem::path& file, PointKind kind,
                                         const std::vector<std::array<double, 3>>& points) {
    Editor editor;
    SilentFeedback feedback;
    editor.resetRouteOptions();
    if (editor.open(file).status != OpenStatus::Opened) {
        return {};
    }
    editor.showIndex(0);
    std::vector<std::int32_t> indexes;
    for (std::size_t i = 0; i < points.size(); ++i) {
        AddInput input{points[i][0], points[i][1], points[i][2], kind, RoutePosition::Start};
        // A route's first point is its start, the last its end and those between are middles: four
        // points give Start, Middle, Middle, End. For Np the position is instead what the editor's
        // options have selected at that moment, read anew for each point.
        if (kind == PointKind::Np) {
            input.position = editor.routeOptions().selected;
        } else if (i + 1 == points.size()) {
            input.position = RoutePosition::End;
        } else if (i > 0) {
            input.position = RoutePosition::Middle;
        }
        AddOutcome added = editor.add(input, feedback);
        // An add that fails gives an empty list, which the caller's comparison of sizes turns into
        // a failure.
        if (!added.inserted) {
            return {};
        }
        // An insertion moves the points from newIndex on up by one, so the indexes noted earlier
        // must move too. With 5 and 8 noted, a new point at 5 makes them 6 and 9, and the list
        // becomes 6, 9, 5: final places, in the order the points were given.
        for (auto& index : indexes) {
            index += index >= added.newIndex ? 1 : 0;
        }
        indexes.push_back(added.newIndex);
        editor.showIndex(added.newIndex);
    }
    return indexes;
}

/// The whole file parsed in memory, the reference that the tool's reads in slices
/// must agree with.
QString infoReference(const Bytes& bytes) {
    const WaypointImage image = parseWaypointImage(bytes);
    // The map sorts by the signed type, which is the order info prints: -32766 comes before 1.
    std::map<std::int16_t, std::int64_t> types;
    for (const auto& p : image.points) {
        ++types[p.record.type];
    }
    QString text = QString("file size: %1\npoint count: %2\nlink count: %3\nsize matches: %4\n")
                       .arg(image.fileSize)
                       .arg(image.pointCount)
                       .arg(image.linkCount)
                       .arg(image.sizeMatches() ? "yes" : "no");
    for (const auto& [type, count] : types) {
        text += QString("type %1: %2\n").arg(type).arg(count);
    }
    return text;
}

QString checkReference(const Bytes& bytes) {
    QString text;
    for (const auto& finding : checkWaypointImage(parseWaypointImage(bytes))) {
        text += QString::fromStdString(formatFinding(finding)) + '\n';
    }
    return text;
}

/// One CSV row per link, a row with empty link fields for a point without links.
QString csvReference(const Bytes& bytes) {
    const WaypointImage image = parseWaypointImage(bytes);
    std::string text = "index,x,y,z,type,np,nen1,nen2,nen31,nen32,nen4,nen5,nen6,linkCount,"
                       "linkCount2,row,target,linkType,distance\n";
    for (std::size_t k = 0; k < image.points.size(); ++k) {
        const PointRecord& p = image.points[k].record;
        std::string fields = std::to_string(k);
        for (const float value : {p.x, p.y, p.z}) {
            fields += ',' + floatText(value);
        }
        // The casts give the list one type, which the deduction of a braced list needs, and make
        // plain numbers of the one-byte fields.
        for (const int value :
             {int(p.type), int(p.np), int(p.nen1), int(p.nen2), int(p.nen31), int(p.nen32),
              int(p.nen4), int(p.nen5), int(p.nen6), int(p.linkCount), int(p.linkCount2)}) {
            fields += ',' + std::to_string(value);
        }
        const auto links = image.linksOf(image.points[k]);
        // The four commas stand for an empty row, target, linkType and distance and keep the line
        // at 19 fields. The loop after it then runs zero times.
        if (links.empty()) {
            text += fields + ",,,,\n";
        }
        for (std::size_t row = 0; row < links.size(); ++row) {
            text += fields + ',' + std::to_string(row) + ',' + std::to_string(links[row].target) +
                    ',' + std::to_string(links[row].linkType) + ',' +
                    floatText(links[row].distance) + '\n';
        }
    }
    return QString::fromStdString(text);
}

// Changes the stated count alone; the records and links stay, so the two disagree.
Bytes withCount(Bytes bytes, std::int32_t count) {
    storeInt32(bytes.data() + layout::pointCountOffset, count);
    return bytes;
}

// Cuts the file, or lengthens it with zero bytes.
Bytes resized(Bytes bytes, std::int64_t size) {
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

} // namespace

using Points = std::vector<std::array<double, 3>>;
// The macros let QFETCH carry these types and belong at global scope. Points needs its alias: the
// comma between double and 3 in the full type would split the macro's argument in two.
Q_DECLARE_METATYPE(trovela::PointKind)
Q_DECLARE_METATYPE(Points)

class CliTest : public QObject {
    Q_OBJECT

  private slots:
    void help_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("usage");
        QTest::newRow("tool") << QStringList{"--help"} << "Usage: trovela-cli [OPTIONS] SUBCOMMAND";
        QTest::newRow("info") << QStringList{"info", "--help"} << "Usage: trovela-cli info";
        QTest::newRow("check") << QStringList{"check", "--help"} << "Usage: trovela-cli check";
        QTest::newRow("dump") << QStringList{"dump", "--help"} << "Usage: trovela-cli dump";
        QTest::newRow("add") << QStringList{"add", "--help"} << "Usage: trovela-cli add";
        QTest::newRow("dump says how NaN is written")
            << QStringList{"dump", "--help"} << "the string \"NaN\", \"Infinity\" or";
        QTest::newRow("version") << QStringList{"--version"} << "trovela-cli " TROVELA_VERSION "\n";
    }
    // usage is only looked for within the output, so the rest of the help can be reworded without
    // touching the rows.
    void help() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, usage);
        CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(usage), qPrintable(run.out));
        QVERIFY(run.err.isEmpty());
    }

    void badCommandLine_data() {
        QTest::addColumn<QStringList>("arguments"); ///< "FILE" stands for a small file
        QTest::addColumn<QString>("message");       ///< the first line on standard error
        QTest::newRow("no command") << QStringList{} << "A subcommand is required";
        QTest::newRow("unknown command") << QStringList{"frob", "x"} << "unknown command 'frob'";
        QTest::newRow("unknown command alone") << QStringList{"show"} << "unknown command 'show'";
        QTest::newRow("no file") << QStringList{"info"} << "FILE is required";
        // No test makes a file x: these complaints must come from the command line alone, whether
        // the file exists or not.
        QTest::newRow("unknown format")
            << QStringList{"dump", "x", "--format", "xml"} << "--format: xml not in {json,csv}";
        QTest::newRow("unknown type")
            << QStringList{"add", "x", "--type", "car", "--point", "1,2,3"}
            << "--type: car not in {bars,pedestrian,techno,np}";
        QTest::newRow("no point") << QStringList{"add", "x", "--type", "np"}
                                  << "--point is required";
        // The name starts with a dash, so it is taken for options and FILE stays empty; the
        // message has to say how to pass such a name.
        QTest::newRow("file name read as an option")
            << QStringList{"delete", "-dash.bin", "--point", "3"}
            << "FILE is required; a file name that starts with '-' (-dash.bin) "
               "needs '--' before it, after the options, or ./ in front";
        // A malformed value is a wrong command line, whatever the file holds.
        const QString notXyz = "' is not X,Y,Z, three numbers with '.' as decimal separator";
        QTest::newRow("two numbers") << QStringList{"add", "FILE", "--type", "np", "--point", "1,2"}
                                     << "--point: '1,2" + notXyz;
        // The first point is well formed; the second must stop the whole command, with nothing of
        // the first written.
        QTest::newRow("four numbers")
            << QStringList{"add", "FILE", "--type", "np", "--point", "1,2,3", "--point", "1,2,3,4"}
            << "--point: '1,2,3,4" + notXyz;
        QTest::newRow("a comma as decimal separator")
            << QStringList{"add", "FILE", "--type", "np", "--point", "1,5;2;3"}
            << "--point: '1,5;2;3" + notXyz;
        QTest::newRow("not a number")
            << QStringList{"add", "FILE", "--type", "np", "--point", "a,b,c"}
            << "--point: 'a,b,c" + notXyz;
        QTest::newRow("an index that is a list")
            << QStringList{"delete", "FILE", "--point", "1,2"}
            << "--point: '1,2' is not a point index: decimal digits, with '-' before a negative "
               "one";
        QTest::newRow("an index that is a word")
            << QStringList{"link", "FILE", "--from", "x", "--to", "1"}
            << "--from: 'x' is not a point index: decimal digits, with '-' before a negative one";
    }
    void badCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TempFolder folder;
        const Bytes small = buildFile({{point(0), {}}, {point(5), {}}});
        const auto file = folder.write("check.bin", small);
        CliRun run = runCli(withFile(arguments, file));
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        // Prefixed as the tool's every complaint.
        QCOMPARE(run.err.section('\n', 0, 0), "trovela-cli: " + message);
        // The rows with FILE name this file, so it shows that a malformed value was refused before
        // anything was written.
        QCOMPARE(readBytes(file), small);
    }

    void info_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QString>("out");
        QTest::newRow("whole") << twoPoints()
                               << QString("file size: 84\n"
                                          "point count: 2\n"
                                          "link count: 2\n"
                                          "size matches: yes\n"
                                          "type -32766: 1\n"
                                          "type 1: 1\n");
        // Without its last byte the file cannot hold the second link whole, yet info still counts
        // two, because the count comes from the records. Only the size and its match change, and
        // the exit code stays 0.
        Bytes cutShort = twoPoints();
        cutShort.resize(cutShort.size() - 1);
        QTest::newRow("cut short") << cutShort
                                   << QString("file size: 83\n"
                                              "point count: 2\n"
                                              "link count: 2\n"
                                              "size matches: no\n"
                                              "type -32766: 1\n"
                                              "type 1: 1\n");
    }
    void info() {
        QFETCH(Bytes, bytes);
        QFETCH(QString, out);
        TempFolder folder;
        CliRun run = runCli({"info", str(folder.write("check.bin", bytes))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, out);
    }

    void dumpJson() {
        TempFolder folder;
        CliRun run = runCli({"dump", str(folder.write("check.bin", twoPoints()))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 QString("{\"format\":1,\"signature\":\"DFCEAB01\",\"pointCount\":2,"
                         "\"points\":[\n"
                         "{\"index\":0,\"x\":0.1,\"y\":-2.5,\"z\":10,\"type\":1,\"np\":0,"
                         "\"nen1\":185,\"nen2\":9991,\"nen31\":255,\"nen32\":255,\"nen4\":153,"
                         "\"nen5\":11812,\"nen6\":828,\"linkCount\":2,\"linkCount2\":2,\"links\":["
                         "{\"target\":1,\"linkType\":2,\"distance\":0.3},"
                         "{\"target\":0,\"linkType\":255,\"distance\":\"Infinity\"}]},\n"
                         "{\"index\":1,\"x\":1e+08,\"y\":\"NaN\",\"z\":\"-Infinity\","
                         "\"type\":-32766,\"np\":7,\"nen1\":-1,\"nen2\":0,\"nen31\":0,"
                         "\"nen32\":124,\"nen4\":0,\"nen5\":0,\"nen6\":0,\"linkCount\":0,"
                         "\"linkCount2\":0,\"links\":[]}\n"
                         "],\"tail\":\"\"}\n"));
        QVERIFY(run.err.isEmpty());
    }

    void dumpCsv() {
        TempFolder folder;
        CliRun run =
            runCli({"dump", str(folder.write("check.bin", twoPoints())), "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 QString("index,x,y,z,type,np,nen1,nen2,nen31,nen32,nen4,nen5,nen6,linkCount,"
                         "linkCount2,row,target,linkType,distance\n"
                         "0,0.1,-2.5,10,1,0,185,9991,255,255,153,11812,828,2,2,0,1,2,0.3\n"
                         "0,0.1,-2.5,10,1,0,185,9991,255,255,153,11812,828,2,2,1,0,255,Infinity\n"
                         "1,1e+08,NaN,-Infinity,-32766,7,-1,0,0,124,0,0,0,0,0,,,,\n"));
    }

    void dumpOfAFileThatIsCutShort() {
        // The second link is cut off: the first is dumped, the tool says the rest is
        // missing and exits 1.
        TempFolder folder;
        Bytes bytes = twoPoints();
        bytes.resize(bytes.size() - 1);
        const QString file = str(folder.write("check.bin", bytes));
        CliRun run = runCli({"dump", file, "--format", "csv"});
        QCOMPARE(run.exitCode, 1);
        // Three line ends: the column names, point 0 with its first link, and point 1, whose row
        // needs no link. The row of the cut link is gone.
        QCOMPARE(run.out.count('\n'), 3);
        QVERIFY(run.out.contains(",2,2,0,1,2,0.3\n"));
        QVERIFY2(run.err.contains(file) && run.err.contains("past the end"), qPrintable(run.err));

        // Three bytes hold no count, so nothing may be printed, not even the opening of the
        // document.
        CliRun header = runCli({"dump", str(folder.write("short.bin", {1, 2, 3}))});
        QCOMPARE(header.exitCode, 1);
        QVERIFY(header.out.isEmpty());
        QVERIFY(header.err.contains("8-byte header"));
    }

    void dumpReadsBackTheSample() {
        // Every float of a generated file, dumped as text, reads back to the same bits.
        GeneratorOptions options;
        options.points = 200;
        const Bytes bytes = generateCheckBin(options);
        TempFolder folder;
        CliRun run = runCli({"dump", str(folder.write("check.bin", bytes)), "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // One line for the column names and one for each of the 800 links. The walk below relies
        // on every row having a link: a point without links would take a row and move at past a
        // link that is not its own.
        QCOMPARE(lines.size(), 1 + 800);
        // The links start after the records, at 8 + 200 * 30 = 6008, and the rows follow their
        // order in the file, so at moves 8 bytes a row without a look at the index.
        std::int64_t at = linkBlockOffset(200);
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(',');
            const int k = f[0].toInt();
            PointRecord p =
                decodePoint(std::span<const std::uint8_t, 30>(bytes.data() + pointOffset(k), 30));
            LinkRecord l = decodeLink(std::span<const std::uint8_t, 8>(bytes.data() + at, 8));
            at += 8;
            QCOMPARE(f[1].toFloat(), p.x);
            QCOMPARE(f[2].toFloat(), p.y);
            QCOMPARE(f[3].toFloat(), p.z);
            // Columns 16 to 18 are target, linkType and distance; 15 is the row within the point.
            QCOMPARE(f[16].toInt(), int(l.target));
            QCOMPARE(f[18].toFloat(), l.distance);
        }
    }

    void dumpMatchesTheRecordedSample_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("json") << "json" << TROVELA_TEST_DATA "/sample-check.json";
        QTest::newRow("csv") << "csv" << TROVELA_TEST_DATA "/sample-check.csv";
    }
    void dumpMatchesTheRecordedSample() {
        // The dump of the committed sample, byte for byte as the tool has always
        // written it.
        QFETCH(QString, format);
        QFETCH(QString, expected);
        CliRun run = runCli(
            {"dump", TROVELA_TEST_DATA "/../../examples/sample-check.bin", "--format", format});
        QCOMPARE(run.exitCode, 0);
        const Bytes recorded = readBytes(expected.toStdString());
        // Without this an empty recording would match an empty dump.
        QVERIFY(!recorded.empty());
        QCOMPARE(run.out.toUtf8(), QByteArray(reinterpret_cast<const char*>(recorded.data()),
                                              static_cast<qsizetype>(recorded.size())));
    }

    void readsWhatTheWholeFileHolds_data() {
        // Files whose records cross the tool's read slices and buffers, cut and
        // miscounted at their edges: the tool reads only what it needs, in slices, and
        // must say what parsing the whole file in memory says.
        QTest::addColumn<Bytes>("bytes");
        GeneratorOptions options;
        options.points = 9000; // two slices of point records
        options.heavyPoints = 60;
        options.heavyLinks = 255; // groups of links that straddle the link buffer
        options.seed = 4;
        const Bytes full = generateCheckBin(options);
        const auto size = static_cast<std::int64_t>(full.size());
        const std::int64_t links = linkBlockOffset(options.points);
        QTest::newRow("whole") << full;
        QTest::newRow("cut in the header") << resized(full, 5);
        QTest::newRow("cut after a slice of records") << resized(full, pointOffset(8192));
        // pointOffset(8192) is 8 + 8192 * 30 = 245768; seven bytes more end inside the record of
        // point 8192, the first of the second slice.
        QTest::newRow("cut inside a record") << resized(full, pointOffset(8192) + 7);
        QTest::newRow("cut at the link block") << resized(full, links);
        // All the records are whole here; 9000 links and 3 bytes of the next remain.
        QTest::newRow("cut inside a link") << resized(full, links + 8 * 9000 + 3);
        QTest::newRow("cut near the end") << resized(full, size - 1001);
        QTest::newRow("bytes after the last link") << resized(full, size + 5);
        QTest::newRow("negative count") << withCount(full, -1);
        // The link block is now taken to start 500 * 30 = 15000 bytes earlier, so the records past
        // the count are read as links. The row below does the reverse and reads links as records.
        QTest::newRow("count below the records") << withCount(full, 8500);
        QTest::newRow("count above the records") << withCount(full, 12000);
        // 30 bytes times this count is about 64 GB, past what 32-bit offsets can hold, while the
        // file is far smaller.
        QTest::newRow("count of 2^31-1")
            << withCount(full, std::numeric_limits<std::int32_t>::max());
        // Zero records far past any point table the count could describe.
        QTest::newRow("count of 2^31-1 in 4 MB") << resized(
            withCount(resized(full, 200), std::numeric_limits<std::int32_t>::max()), 4 << 20);
    }
    void readsWhatTheWholeFileHolds() {
        QFETCH(Bytes, bytes);
        TempFolder folder;
        const QString file = str(folder.write("check.bin", bytes));
        const WaypointImage image = parseWaypointImage(bytes);
        const bool headerComplete = image.headerComplete;
        // Complete means that the records the header counts are all there and no point's links run
        // past the end; firstShortPoint is negative when there is no such point. Bytes too many do
        // not count against it.
        const bool complete = image.pointsComplete && image.firstShortPoint < 0;

        CliRun info = runCli({"info", file});
        // info needs only the header: on a file cut after it, info still exits 0 and says that the
        // size does not match.
        QCOMPARE(info.exitCode, headerComplete ? 0 : 1);
        QCOMPARE(info.out, headerComplete ? infoReference(bytes) : QString());

        CliRun check = runCli({"check", file});
        const QString findings = checkReference(bytes);
        // Only an error makes check exit 1; findings that are all warnings leave it at 0.
        QCOMPARE(check.exitCode, findings.contains("error ") ? 1 : 0);
        QCOMPARE(check.out, findings);
        QVERIFY(check.err.isEmpty());

        CliRun csv = runCli({"dump", file, "--format", "csv"});
        QCOMPARE(csv.exitCode, headerComplete && complete ? 0 : 1);
        QCOMPARE(csv.out, headerComplete ? csvReference(bytes) : QString());
        QCOMPARE(csv.err.isEmpty(), headerComplete && complete);

        // The JSON form also carries the bytes after the last link a point owns: whole
        // or not, it is so exactly when the CSV form is.
        CliRun json = runCli({"dump", file, "--format", "json"});
        QCOMPARE(json.exitCode, csv.exitCode);
        QCOMPARE(json.err, csv.err);
    }

    void check_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::newRow("warnings only") << twoPoints() << 0
                                       << QString("warning point 0 link 1: link type 255 is the "
                                                  "placeholder an unfinished route leaves (target "
                                                  "0)\n"
                                                  "warning point 1: y is NaN\n"
                                                  "warning point 1: z is -Infinity\n");
        // A file of one point has 0 as its only valid target. The link to 40 is an error and does
        // not count as a link that leaves the point either, hence the warning with it.
        QTest::newRow("a target outside the file")
            << buildFile({{point(0, 0, 0, 1), {{40, 1, 0}}}}) << 1
            << QString("error point 0 link 0: target 40 is outside 0..0\n"
                       "warning point 0: no link leaves it and no link leads to it\n");
        // A generated network is sound in its records, with the shape chance gave it.
        const Bytes generated = generateCheckBin(GeneratorOptions{});
        // Holds the row's premise: an error in the generated records would make check exit 1 and
        // contradict the 0 in the row below.
        QVERIFY(recordFindings(generated).isEmpty());
        QTest::newRow("sound") << generated << 0 << checkReference(generated);
    }
    void check() {
        QFETCH(Bytes, bytes);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        TempFolder folder;
        CliRun run = runCli({"check", str(folder.write("check.bin", bytes))});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        QVERIFY(run.err.isEmpty());
    }

    // points and texts give the same coordinates twice, as doubles for the core and as typed for
    // the tool, and must be kept equal by hand.
    void addMatchesTheEditor_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<PointKind>("kind");
        QTest::addColumn<Points>("points");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("pedestrian, two points around everything")
            << "pedestrian" << PointKind::Pedestrian << Points{{-2600, 1, 2}, {2600, 0.5, -3}}
            << QStringList{"-2600,1,2", "2600,0.5,-3"};
        QTest::newRow("bars, four points back and forth")
            << "bars" << PointKind::Bars
            << Points{{-5.5, 0, 12}, {100.25, -3, 7}, {-1000, 2, 2}, {0.1, 0.2, 0.3}}
            << QStringList{"-5.5,0,12", "100.25,-3,7", "-1000,2,2", "0.1,0.2,0.3"};
        QTest::newRow("techno, nine-character boxes")
            << "techno" << PointKind::Techno
            << Points{{-2499.125, -12.5, 1234.567}, {1999.999, 1e-3, -0.5}, {-0.00001, 3, 3}}
            << QStringList{"-2499.125,-12.5,1234.567", "1999.999,1e-3,-0.5", "-0.00001,3,3"};
        // Two of these share x = 12, so the order among equals is compared as well.
        QTest::newRow("N.P. points")
            << "np" << PointKind::Np << Points{{12, 1, 1}, {-2000, 0, 0}, {12, 2, 2}}
            << QStringList{"12,1,1", "-2000,0,0", "12,2,2"};
        QTest::newRow("N.P. single")
            << "np" << PointKind::Np << Points{{0, 0, 0}} << QStringList{"0,0,0"};
    }
    void addMatchesTheEditor() {
        QFETCH(QString, type);
        QFETCH(PointKind, kind);
        QFETCH(Points, points);
        QFETCH(QStringList, texts);
        GeneratorOptions options;
        options.points = 40;
        options.seed = 11;
        const Bytes original = generateCheckBin(options);
        TempFolder folder;
        // Two copies of the same bytes, one for the tool and one for the core, so that neither
        // sees the other's change.
        const auto viaCli = folder.write("cli.bin", original);
        const auto viaCore = folder.write("core.bin", original);

        QStringList arguments{"add", str(viaCli), "--type", type};
        for (const auto& text : texts) {
            arguments << "--point" << text;
        }
        CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));

        const auto indexes = addThroughCore(viaCore, kind, points);
        QCOMPARE(indexes.size(), points.size());
        QString expected;
        // The tool prints one index a line, in the order of the --point options, and each as it
        // stands after the last insertion. addThroughCore has already moved the earlier ones.
        for (auto index : indexes) {
            expected += QString::number(index) + '\n';
        }
        QCOMPARE(run.out, expected);
        const Bytes cli = readBytes(viaCli);
        // Two files left alone would be equal too; this makes sure that something was written.
        QVERIFY(cli != original);
        QCOMPARE(cli, readBytes(viaCore));
    }

    void addRefuses_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QStringList>("arguments");
        const Bytes small = buildFile({{point(0), {}}, {point(5), {}}});
        QTest::newRow("a file without points")
            << buildFile({}) << QStringList{"--type", "np", "--point", "1,2,3"};
        QTest::newRow("shorter than the header")
            << Bytes{0xDF, 0xCE, 0xAB} << QStringList{"--type", "np", "--point", "1,2,3"};
        // A route needs a start and an end, so one point is refused for bars, though a single np
        // point is accepted.
        QTest::newRow("a route of one point")
            << small << QStringList{"--type", "bars", "--point", "1,2,3"};
        QTest::newRow("beyond float32")
            << small << QStringList{"--type", "np", "--point", "1e39,0,0"};
        // 84 bytes less the last 8: point 1 still states one link, but its bytes are gone.
        Bytes cut = buildFile({{point(0), {{1, 1, 5}}}, {point(5), {{0, 1, 5}}}});
        cut.resize(cut.size() - 8);
        QTest::newRow("counts past the end")
            << cut << QStringList{"--type", "pedestrian", "--point", "1,0,0", "--point", "2,0,0"};
        GeneratorOptions full;
        full.points = layout::maxBrowsablePoints;
        full.linksPerPoint = 0;
        QTest::newRow("a full file")
            << generateCheckBin(full) << QStringList{"--type", "np", "--point", "1,2,3"};
        // One place is free. The first point alone would fit, so this shows that the tool adds the
        // whole list or nothing: addRefuses compares the file with its bytes from before.
        GeneratorOptions nearlyFull = full;
        nearlyFull.points = layout::maxBrowsablePoints - 1;
        QTest::newRow("the second point would not fit")
            << generateCheckBin(nearlyFull)
            << QStringList{"--type", "np", "--point", "1,2,3", "--point", "4,5,6"};
    }
    void addRefuses() {
        QFETCH(Bytes, bytes);
        QFETCH(QStringList, arguments);
        TempFolder folder;
        const auto file = folder.write("check.bin", bytes);
        CliRun run = runCli(QStringList{"add", str(file)} + arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(str(file)), qPrintable(run.err));
        QCOMPARE(readBytes(file), bytes);
    }

    // The runs depend on each other. The first add backs up original and the second keeps that
    // backup; after setBack the third moves it to .1 and backs up once, the file with two points
    // added; the fourth leaves the backup as it is.
    void addBacksTheFileUpUnlessToldNot() {
        TempFolder folder;
        const Bytes original = buildFile({{point(0), {}}, {point(5), {}}});
        const auto file = folder.write("check.bin", original);
        const auto backup = folder.path("check.bin.trovela-backup");
        QCOMPARE(runCli({"add", str(file), "--type", "np", "--point", "1,2,3"}).exitCode, 0);
        QCOMPARE(readBytes(backup), original);
        // A script's next command keeps the backup of the untouched file; once the backup
        // is older than ten minutes, a run backs up what it finds.
        QCOMPARE(runCli({"add", str(file), "--type", "np", "--point", "1.5,2,3"}).exitCode, 0);
        QCOMPARE(readBytes(backup), original);
        // Ages the backup by 11 minutes, past the ten after which a new one is made, with no need
        // to wait.
        setBack(backup, std::chrono::minutes(11));
        const Bytes once = readBytes(file);
        QCOMPARE(runCli({"add", str(file), "--type", "np", "--point", "2,2,3"}).exitCode, 0);
        QCOMPARE(readBytes(backup), once);
        QCOMPARE(readBytes(folder.path("check.bin.trovela-backup.1")), original);
        const Bytes twice = readBytes(file);
        QCOMPARE(
            runCli({"add", str(file), "--no-backup", "--type", "np", "--point", "3,2,3"}).exitCode,
            0);
        QCOMPARE(readBytes(backup), once);
        // An np point adds one record of 30 bytes and no links.
        QVERIFY(readBytes(file).size() == twice.size() + layout::pointRecordSize);
        // A refused add is no write: no backup either.
        fs::remove(backup);
        // bars with one point is refused, as in addRefuses_data; the backup was removed first so
        // that a new one would show.
        QCOMPARE(runCli({"add", str(file), "--type", "bars", "--point", "1,2,3"}).exitCode, 1);
        QVERIFY(!fs::exists(backup));
    }

    void addLeavesAReadOnlyFileAlone() {
        // A file its user may not write, in a folder they may: only the tool's own
        // check keeps the rename from replacing it. Root may write anything, so as
        // root the tool runs as the unprivileged user 65534.
        TempFolder folder;
        // The tool may run as user 65534, who must be able to enter the folder and to write in it,
        // so that the file's own permissions are what is tested.
        std::filesystem::permissions(folder.root(), std::filesystem::perms::all);
        const Bytes bytes = buildFile({{point(0), {}}, {point(5), {}}});
        const auto file = folder.write("check.bin", bytes);
        std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        QProcess process;
        if (::getuid() == 0) {
            // The modifier runs in the child between fork and exec, where only async-signal-safe
            // calls such as setgid, setuid and _exit are allowed.
            process.setChildProcessModifier([] {
                // The group has to go first: once the user is no longer root, setgid would be
                // refused. If either call fails the child ends with 99, which the comparison with
                // 2 below reports.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                    ::_exit(99);
                }
            });
        }
        process.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"),
                      {"add", str(file), "--type", "np", "--point", "1,2,3"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("nothing added"));
        QCOMPARE(readBytes(file), bytes);
    }
};

// Makes a QCoreApplication, so no display is needed, and runs the slots in the order of the class.
QTEST_GUILESS_MAIN(CliTest)
#include "commands.moc"
