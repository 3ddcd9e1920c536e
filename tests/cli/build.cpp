// trovela-cli build: the file made back from its dump byte for byte, hand-written
// documents with the bytes or the refusal they give, and the write through the commit
// path. Everything runs the tool as a process, as a user or a script runs it.

#include "support/cli_runs.h"
#include "support/fixtures.h"
#include "support/read_only.h"
#include "tools/generators/checkbin_generator.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <bit>
#include <limits>
#include <random>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

const QString cli = QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli");

QString str(const fs::path& path) {
    return QString::fromStdString(path.string());
}

Bytes bytesOf(const QByteArray& text) {
    return Bytes(text.begin(), text.end());
}

// Both codes start at -1, which no check for 0 accepts, so a process that did not finish cannot
// pass for one that succeeded.
struct RoundTrip {
    int dumpExit = -1;
    int buildExit = -1;
    QString buildErr;
};

/// trovela-cli dump FILE | trovela-cli build - --out OUT, as a shell runs the pipe.
RoundTrip dumpThenBuild(const fs::path& file, const fs::path& out) {
    QProcess dump;
    QProcess build;
    // The pipe has to be set up before either process starts, since QProcess connects its channels
    // when it starts a program.
    dump.setStandardOutputProcess(&build);
    dump.start(cli, {"dump", str(file)});
    build.start(cli, {"build", "-", "--out", str(out), "--no-backup"});
    RoundTrip run;
    // Each process gets up to 60 seconds, dump first because build cannot see the end of its input
    // before dump lets go of the pipe. On a timeout run goes back with its -1 codes, and the
    // QProcess destructors kill what is still running.
    if (!dump.waitForFinished(60000) || !build.waitForFinished(60000)) {
        return run;
    }
    run.dumpExit = dump.exitCode();
    run.buildExit = build.exitCode();
    run.buildErr = QString::fromUtf8(build.readAllStandardError());
    return run;
}

/// trovela-cli build - --out OUT with document on standard input.
CliRun buildFromInput(const QByteArray& document, const fs::path& out) {
    QProcess process;
    process.start(cli, {"build", "-", "--out", str(out)});
    process.write(document);
    // write only queues the document, and the channel closes once the queued bytes are out.
    // Without an end of input the tool would wait for more of the document and the run would end
    // in the timeout.
    process.closeWriteChannel();
    CliRun run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
    }
    return run;
}

/// A float from its bits: the values a text form most easily loses.
float bitsFloat(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

/// A file no generator of sound files makes: random bits in every float (NaNs of every
/// kind, signalling ones too, negative zeros, subnormals, infinities), every integer
/// field at random, linkCount2 unlike linkCount, any signature, and a tail of whole
/// link slots that no point owns and loose bytes after them.
Bytes randomFile(std::uint64_t seed) {
    // All that varies comes from this one engine, so a failing row is made again from its seed. A
    // draw added or moved changes everything drawn after it.
    std::mt19937_64 random(seed);
    const auto below = [&](std::uint64_t n) { return static_cast<std::uint32_t>(random() % n); };
    static constexpr std::uint32_t special[] = {0x00000000, 0x80000000, 0x7FC00000, 0xFFC00000,
                                                0xFFC00001, 0x7F800001, 0x7FFFFFFF, 0xFFFFFFFF,
                                                0x7F800000, 0xFF800000, 0x00000001, 0x80000001,
                                                0x007FFFFF, 0x7F7FFFFF, 0x3F800001, 0x3DCCCCCD};
    const auto anyFloat = [&] {
        // One draw in three takes a pattern from the table, one takes any 32 bits, one an everyday
        // value between -3000 and 3000. Free bits alone would give a NaN or an infinity only about
        // once in 256 draws.
        switch (below(3)) {
        case 0:
            return bitsFloat(special[below(std::size(special))]);
        case 1:
            return bitsFloat(static_cast<std::uint32_t>(random()));
        default:
            return static_cast<float>(std::uniform_real_distribution<double>(-3000, 3000)(random));
        }
    };
    const auto count = static_cast<std::int32_t>(below(40));
    Bytes bytes(layout::headerSize);
    storeInt32(bytes.data(), below(4) == 0 ? static_cast<std::int32_t>(random())
                                           : static_cast<std::int32_t>(layout::signature));
    storeInt32(bytes.data() + layout::pointCountOffset, count);
    // Links are gathered apart and appended after the loop, because the format holds all the point
    // records first and then the links in the order of their points.
    Bytes links;
    for (std::int32_t k = 0; k < count; ++k) {
        PointRecord p;
        p.x = anyFloat(), p.y = anyFloat(), p.z = anyFloat();
        p.type = static_cast<std::int16_t>(random()), p.np = static_cast<std::int16_t>(random());
        p.nen1 = static_cast<std::int16_t>(random()), p.nen2 = static_cast<std::int16_t>(random());
        p.nen31 = static_cast<std::uint8_t>(random()),
        p.nen32 = static_cast<std::uint8_t>(random());
        p.nen4 = static_cast<std::int16_t>(random()), p.nen5 = static_cast<std::int16_t>(random());
        p.nen6 = static_cast<std::int16_t>(random());
        // linkCount has to equal the number of links written below, 0 to 6, or the links of later
        // points would be read from the wrong place. linkCount2 places nothing, so it may hold any
        // byte.
        p.linkCount = static_cast<std::uint8_t>(below(7));
        p.linkCount2 = below(2) == 0 ? p.linkCount : static_cast<std::uint8_t>(random());
        const PointBytes record = encodePoint(p);
        bytes.insert(bytes.end(), record.begin(), record.end());
        for (int i = 0; i < p.linkCount; ++i) {
            // Initializers in braces are evaluated left to right, so the target, the link type and
            // the distance are drawn in that order; as arguments of a plain call their order would
            // be up to the compiler.
            const LinkBytes link = encodeLink({static_cast<std::int16_t>(random()),
                                               static_cast<std::int16_t>(random()), anyFloat()});
            links.insert(links.end(), link.begin(), link.end());
        }
    }
    bytes.insert(bytes.end(), links.begin(), links.end());
    // 0, 8 or 16 bytes, and in about half of the files 0 to 7 more, 23 at most. 16 + 5, for
    // example, is two whole link slots and five loose bytes.
    const std::uint32_t tail = below(3) * 8 + below(2) * below(8);
    for (std::uint32_t i = 0; i < tail; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    return bytes;
}

/// The check.bin inside a seed of the fuzz target: a 16-bit length, then the file.
Bytes fileOfSeed(const QByteArray& seed) {
    if (seed.size() < 2) {
        return {};
    }
    // Low byte first, then kept below 4096: in hex, the bytes 54 00 give 84, and 10 10 give 4112
    // and so 16. The casts to uint8_t keep a byte above 7F from spreading its sign into the other
    // bits.
    const auto size =
        (static_cast<std::uint8_t>(seed[0]) | static_cast<std::uint8_t>(seed[1]) << 8) % 4096;
    return bytesOf(seed.mid(2, size));
}

/// Two points joined both ways, with every field set, as the hand-written documents'
/// starting point; its dump is joinedPairDump.
Bytes joinedPair() {
    PointRecord a = addedRecord(4, 10, 1, 2.5f, -1);
    PointRecord b = addedRecord(16, 30, 1, 0.1f, 7);
    b.np = 12;
    return buildFile({{a, {{1, 4, 20.0f}}}, {b, {{0, 4, 20.0f}}}});
}

const char* const joinedPairDump =
    "{\"format\":1,\"signature\":\"DFCEAB01\",\"pointCount\":2,\"points\":[\n"
    "{\"index\":0,\"x\":10,\"y\":2.5,\"z\":-1,\"type\":4,\"np\":0,\"nen1\":50,\"nen2\":0,"
    "\"nen31\":0,\"nen32\":0,\"nen4\":0,\"nen5\":28900,\"nen6\":3185,\"linkCount\":1,"
    "\"linkCount2\":1,\"links\":[{\"target\":1,\"linkType\":4,\"distance\":20}]},\n"
    "{\"index\":1,\"x\":30,\"y\":0.1,\"z\":7,\"type\":16,\"np\":12,\"nen1\":50,\"nen2\":5380,"
    "\"nen31\":124,\"nen32\":124,\"nen4\":85,\"nen5\":0,\"nen6\":0,\"linkCount\":1,"
    "\"linkCount2\":1,\"links\":[{\"target\":0,\"linkType\":4,\"distance\":20}]}\n"
    "],\"tail\":\"\"}\n";

/// joinedPairDump with one piece of its text replaced.
QByteArray edited(const char* from, const char* to) {
    // replace changes every place where from occurs, so from must be long enough to occur once.
    // "linkType":4 is in both points, for example, and needs some of the text around it. The
    // result is a new array, so further replace calls can be chained on it.
    QByteArray text(joinedPairDump);
    Q_ASSERT(text.contains(from));
    return text.replace(from, to);
}

/// item count times, with commas between.
QByteArray repeated(const char* item, int count) {
    QByteArrayList items;
    for (int i = 0; i < count; ++i) {
        items << item;
    }
    return items.join(',');
}

// Puts signature in the first four bytes, low byte first: 0x04030201 is stored as 01 02 03 04 and
// dumped as "01020304". bytes is a copy, so the caller's file stays as it was; it must hold at
// least those four bytes.
Bytes withHeader(Bytes bytes, std::uint32_t signature) {
    storeInt32(bytes.data(), static_cast<std::int32_t>(signature));
    return bytes;
}

} // namespace

// Qt Test runs the private slots in order, and a slot with a partner ending in _data once for each
// row that partner adds. The tests share only the constants and helpers above, and each run works
// in a TempFolder of its own, so a row cannot see files left by another.
class BuildTest : public QObject {
    Q_OBJECT

  private slots:
    // One point with a link to itself is enough for these cases: x and the distance carry bits
    // that must be spelled out, y is the plain NaN, z is a negative zero. linkCount comes out as 1
    // because buildFile counts the links, while linkCount2 stays at the record's 0.
    void dumpWritesEveryByte() {
        // What the dump adds for build: the format, the signature, a NaN's bits unless
        // they are 7FC00000, and the bytes after the last link.
        Bytes bytes = buildFile({{point(bitsFloat(0xFFC00001), bitsFloat(0x7FC00000), -0.0f),
                                  {{0, 1, bitsFloat(0x7F800001)}}}});
        bytes = withHeader(bytes, 0x04030201);
        bytes.insert(bytes.end(), {0xAB, 0x00, 0x7F});
        TempFolder folder;
        CliRun run = runCli({"dump", str(folder.write("check.bin", bytes))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 QString("{\"format\":1,\"signature\":\"01020304\",\"pointCount\":1,\"points\":[\n"
                         "{\"index\":0,\"x\":\"NaN:FFC00001\",\"y\":\"NaN\",\"z\":-0,\"type\":1,"
                         "\"np\":0,\"nen1\":0,\"nen2\":0,\"nen31\":0,\"nen32\":0,\"nen4\":0,"
                         "\"nen5\":0,\"nen6\":0,\"linkCount\":1,\"linkCount2\":0,\"links\":["
                         "{\"target\":0,\"linkType\":1,\"distance\":\"NaN:7F800001\"}]}\n"
                         "],\"tail\":\"AB007F\"}\n"));
    }

    void roundTrip_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<bool>("dumpable"); // false: a seed that dump may refuse
        QTest::newRow("examples/sample-check.bin")
            << readBytes(TROVELA_TEST_DATA "/../../examples/sample-check.bin") << true;
        const QDir seeds(QStringLiteral(TROVELA_TEST_DATA "/../../fuzz/seeds/checkbin_actions"));
        for (const QString& name : seeds.entryList(QDir::Files)) {
            QFile seed(seeds.filePath(name));
            QVERIFY(seed.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable("seed " + name)) << fileOfSeed(seed.readAll()) << false;
        }
        QTest::newRow("no points") << buildFile({}) << true;
        for (const std::int32_t points : {1, 300, 9000, 32767}) {
            GeneratorOptions options;
            options.points = points;
            options.seed = static_cast<std::uint64_t>(points);
            // A lone point has no other to link to. From 9000 points on, 40 heavy points ask for
            // 255 links, as many as the one-byte linkCount can state.
            options.linksPerPoint = points > 1 ? 4.0 : 0.0;
            options.heavyPoints = points >= 9000 ? 40 : 0;
            options.heavyLinks = 255;
            QTest::newRow(qPrintable(QString("generated, %1 points").arg(points)))
                << generateCheckBin(options) << true;
        }
        for (std::uint64_t seed = 1; seed <= 60; ++seed) {
            QTest::newRow(qPrintable(QString("random %1").arg(seed))) << randomFile(seed) << true;
        }
    }
    void roundTrip() {
        // build(dump(f)) == f for every file that dump takes whole with 0 to 32767 points.
        QFETCH(Bytes, bytes);
        QFETCH(bool, dumpable);
        TempFolder folder;
        const fs::path file = folder.write("check.bin", bytes);
        const fs::path out = folder.path("built.bin");
        const RoundTrip run = dumpThenBuild(file, out);
        // The count sits at offset 4 of the 8-byte header; a file shorter than that gets -1 and is
        // treated like one with a negative count.
        const std::int32_t count = bytes.size() >= 8 ? loadInt32(bytes.data() + 4) : -1;
        // For a seed that dump refuses, or whose count lies outside what build takes, the pipe
        // must end in a refusal: build fails and leaves no file. The row is then reported as
        // skipped, since there is no round trip to compare. A seed that dump takes whole falls
        // through and is held to the full check.
        if (!dumpable && (run.dumpExit != 0 || count < 0 || count > layout::maxBrowsablePoints)) {
            QCOMPARE(run.buildExit == 0, false);
            QVERIFY(!fs::exists(out));
            QSKIP("dump does not take this file whole");
        }
        QCOMPARE(run.dumpExit, 0);
        QVERIFY2(run.buildExit == 0, qPrintable(run.buildErr));
        const Bytes built = readBytes(out);
        QVERIFY2(built == bytes, imageDifference(built, bytes).constData());
    }

    // With exit code 0 the built bytes are compared and complaint is unused; otherwise bytes is
    // empty and complaint is a part of the message. The expected bytes come from buildFile and not
    // from the tool, so a fault in build cannot confirm itself.
    void handWritten_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<Bytes>("bytes");       // when it builds
        QTest::addColumn<QString>("complaint"); // when it does not

        // Fields that the document leaves out must come out as 0, as they are in point(1, 2, 3);
        // type is set because the document gives it.
        PointRecord one = point(1, 2, 3);
        one.type = 4;
        QTest::newRow("the smallest file of one point")
            << QByteArray(R"({"points":[{"x":1,"y":2,"z":3,"type":4,"links":[]}]})") << 0
            << buildFile({{one, {}}}) << "";
        QTest::newRow("no points at all")
            << QByteArray(R"({"points":[]})") << 0 << buildFile({}) << "";
        QTest::newRow("the dump as it is") << QByteArray(joinedPairDump) << 0 << joinedPair() << "";
        QTest::newRow("a dump from before the format field")
            << edited("{\"format\":1,", "{") << 0 << joinedPair() << "";

        std::vector<FixturePoint> points = decodeFile(joinedPair());
        {
            auto added = points;
            PointRecord p = point(50, 1, 2);
            p.type = 16;
            // The text has no linkCount2; build must then fill in the number of links, here 1.
            // buildFile does not, so it is set by hand.
            p.linkCount2 = 1;
            added.push_back({p, {{1, 4, 20.5f}}});
            // The new point goes in before the line that closes the array, and has no index,
            // counts or nen fields. withPoint keeps "pointCount":2; the first row corrects it to
            // 3, the second leaves it to be refused.
            const QByteArray withPoint =
                edited("\n],\"tail\"", ",\n{\"x\":50,\"y\":1,\"z\":2,\"type\":16,\"links\":"
                                       "[{\"target\":1,\"linkType\":4,\"distance\":20.5}]}\n],"
                                       "\"tail\"");
            QTest::newRow("a point added at the end by hand, with a link")
                << QByteArray(withPoint).replace("\"pointCount\":2", "\"pointCount\":3") << 0
                << buildFile(added) << "";
            QTest::newRow("a point added, the pointCount left as it was")
                << withPoint << 1 << Bytes() << "\"pointCount\" is 2 but there are 3 points";
        }
        {
            auto changed = points;
            changed[1].record.y = -33.25f;
            QTest::newRow("a changed y")
                << edited("\"y\":0.1", "\"y\":-33.25") << 0 << buildFile(changed) << "";
        }
        {
            auto removed = points;
            removed[0].links.clear();
            // buildFile takes linkCount from the empty list but linkCount2 from the record.
            removed[0].record.linkCount2 = 0;
            QTest::newRow("a removed link, its counts with it")
                << edited("\"linkCount\":1,\"linkCount2\":1,\"links\":[{\"target\":1,\"linkType\":"
                          "4,\"distance\":20}]",
                          "\"linkCount\":0,\"linkCount2\":0,\"links\":[]")
                << 0 << buildFile(removed) << "";
            QTest::newRow("a removed link, its counts left out")
                << edited("\"linkCount\":1,\"linkCount2\":1,\"links\":[{\"target\":1,\"linkType\":"
                          "4,\"distance\":20}]",
                          "\"links\":[]")
                << 0 << buildFile(removed) << "";
        }
        {
            auto exact = points;
            // The float nearest to the y in the text, one step above 1: the steps there are 2^-23,
            // and the text lies a hair over half of one.
            exact[0].record.y = bitsFloat(0x3F800001);
            exact[0].record.z = bitsFloat(0x7FA00001);
            exact[0].links[0].distance = -0.0f;
            // Halfway between the floats 1 and 1.0000001, and a little above: through
            // double it becomes the halfway point itself, which rounds to even, to 1.
            QTest::newRow("a float read without going through double")
                << edited("\"y\":2.5,\"z\":-1", "\"y\":1.00000005960464478,\"z\":\"NaN:7fa00001\"")
                       .replace("\"distance\":20}]},\n{\"index\":1",
                                "\"distance\":-0.0}]},\n{\"index\":1")
                << 0 << buildFile(exact) << "";
        }
        QTest::newRow("an escape in a field's name")
            << edited("\"nen6\":0,", "\"nen\\u0036\":0,") << 0 << joinedPair() << "";
        QTest::newRow("a signature and a tail")
            << edited("\"DFCEAB01\"", "\"00ff0001\"").replace("\"tail\":\"\"", "\"tail\":\"0102\"")
            << 0 <<
            [] {
                // The digits stand for the bytes in file order, 00 FF 00 01, and the int32 that is
                // stored low byte first as these is 0x0100FF00.
                Bytes b = withHeader(joinedPair(), 0x0100FF00);
                b.insert(b.end(), {1, 2});
                return b;
            }()
            << "";

        // Refused: exit 1, a document no check.bin can hold.
        QTest::newRow("a linkCount that is not its links'")
            << edited("\"linkCount\":1,\"linkCount2\":1,\"links\":[{\"target\":0",
                      "\"linkCount\":2,\"linkCount2\":1,\"links\":[{\"target\":0")
            << 1 << Bytes() << "line 3, column 204: point 1: \"linkCount\" is 2 but it has 1 links";
        QTest::newRow("a pointCount that is not the points'")
            << edited("\"pointCount\":2", "\"pointCount\":3") << 1 << Bytes()
            << "\"pointCount\" is 3 but there are 2 points";
        QTest::newRow("an index out of its place") << edited("\"index\":1", "\"index\":2") << 1
                                                   << Bytes() << "point 1: its \"index\" is 2";
        QTest::newRow("a type beyond int16")
            << edited("\"type\":16", "\"type\":32768") << 1 << Bytes()
            << "point 1, \"type\": 32768 is outside -32768..32767";
        QTest::newRow("a byte field beyond 255")
            << edited("\"nen31\":124", "\"nen31\":256") << 1 << Bytes()
            << "point 1, \"nen31\": 256 is outside 0..255";
        QTest::newRow("a negative byte field") << edited("\"nen31\":124", "\"nen31\":-1") << 1
                                               << Bytes() << "\"nen31\": -1 is outside 0..255";
        // The largest float32 is about 3.4028e38; a value beyond it is refused and not turned into
        // an infinity.
        QTest::newRow("a float beyond float32")
            << edited("\"x\":30", "\"x\":3.5e38") << 1 << Bytes()
            << "point 1, \"x\": 3.5e38 does not fit a float32";
        QTest::newRow("256 links")
            << QByteArray(R"({"points":[{"x":1,"y":2,"z":3,"type":4,"links":[)") +
                   repeated(R"({"target":0,"linkType":1,"distance":1})", 256) + "]}]}"
            << 1 << Bytes() << "point 0: more than 255 links";
        QTest::newRow("32768 points")
            << "{\"points\":[" + repeated(R"({"x":1,"y":2,"z":3,"type":4,"links":[]})", 32768) +
                   "]}"
            << 1 << Bytes() << "more than 32767 points";

        // Unreadable: exit 2, not such a document.
        QTest::newRow("an unknown field")
            << edited("\"nen4\":85", "\"nen44\":85") << 2 << Bytes()
            << "line 3, column 104: point 1: unknown field \"nen44\" in a point";
        QTest::newRow("an unknown field of a link")
            << edited("\"linkType\":4,\"distance\":20}]}\n]",
                      "\"linktype\":4,\"distance\":20}]}\n]")
            << 2 << Bytes() << "point 1, link 0: unknown field \"linktype\" in a link";
        QTest::newRow("an unknown field with an escaped line end in its name")
            << QByteArray("{\"points\":[],\n\"x\\ny\":1}") << 2 << Bytes()
            << "line 2, column 7: unknown field \"x\ny\" in the document";
        QTest::newRow("an unknown field of the document")
            << edited("\"tail\"", "\"tails\"") << 2 << Bytes()
            << "unknown field \"tails\" in the document";
        // A repeated field is refused; taking the last value, as many JSON readers do, would drop
        // the 12 without a word.
        QTest::newRow("a field given twice") << edited("\"np\":12", "\"np\":12,\"np\":13") << 2
                                             << Bytes() << "point 1, \"np\": given twice";
        QTest::newRow("a number as a string")
            << edited("\"type\":16", "\"type\":\"16\"") << 2 << Bytes()
            << "point 1, \"type\": expected a whole number, not a string";
        QTest::newRow("a fraction for a whole number")
            << edited("\"np\":12", "\"np\":12.5") << 2 << Bytes()
            << "point 1, \"np\": expected a whole number, not 12.5";
        QTest::newRow("a word for a float") << edited("\"x\":30", "\"x\":\"nan\"") << 2 << Bytes()
                                            << "point 1, \"x\": expected a number, \"NaN\"";
        QTest::newRow("NaN: with bits of no NaN")
            << edited("\"x\":30", "\"x\":\"NaN:3F800000\"") << 2 << Bytes()
            << "point 1, \"x\": expected a number";
        QTest::newRow("null") << edited("\"z\":7", "\"z\":null") << 2 << Bytes()
                              << "point 1, \"z\": expected a number";
        QTest::newRow("links not an array")
            << QByteArray(R"({"points":[{"x":1,"y":2,"z":3,"type":4,"links":{}}]})") << 2 << Bytes()
            << "point 0, \"links\": expected an array, not an object";
        QTest::newRow("a point without its y")
            << QByteArray(R"({"points":[{"x":1,"z":3,"type":4,"links":[]}]})") << 2 << Bytes()
            << "point 0: no \"y\"";
        QTest::newRow("a link without its distance")
            << QByteArray(
                   R"({"points":[{"x":1,"y":2,"z":3,"type":4,"links":[{"target":0,"linkType":1}]}]})")
            << 2 << Bytes() << "point 0, link 0: no \"distance\"";
        QTest::newRow("no points")
            << QByteArray(R"({"pointCount":0})") << 2 << Bytes() << "no \"points\"";
        QTest::newRow("a later format") << edited("\"format\":1", "\"format\":2") << 2 << Bytes()
                                        << "format 2 is not one this trovela-cli reads";
        QTest::newRow("a short signature") << edited("\"DFCEAB01\"", "\"DFCEAB\"") << 2 << Bytes()
                                           << "\"signature\": expected a string of 8 hex digits";
        QTest::newRow("a tail of odd length") << edited("\"tail\":\"\"", "\"tail\":\"ABC\"") << 2
                                              << Bytes() << "\"tail\": expected a string of hex";
        QTest::newRow("truncated")
            << QByteArray(joinedPairDump).left(300) << 2 << Bytes() << "line 3, column ";
        QTest::newRow("text after the document")
            << QByteArray(joinedPairDump) + "{}" << 2 << Bytes()
            << "line 5, column 1: not JSON: more text after the document";
        QTest::newRow("a NUL byte") << QByteArray(joinedPairDump).replace("\"np\":12", "\"np\":\0")
                                    << 2 << Bytes() << "not JSON";
        QTest::newRow("an array at the top")
            << QByteArray("[]") << 2 << Bytes() << "line 1, column 2: expected an object";
        QTest::newRow("not JSON") << QByteArray("index,x,y\n0,1,2\n") << 2 << Bytes()
                                  << "line 1, column 1: not JSON";
        QTest::newRow("empty") << QByteArray() << 2 << Bytes() << "not JSON";
        // What the quick reader leaves to the full one, with the full one's words.
        QTest::newRow("a byte order mark")
            << QByteArray("\xEF\xBB\xBF{\"points\":[]}") << 2 << Bytes()
            << "line 1, column 1: not JSON: Invalid value.";
        QTest::newRow("a number too large for a double")
            << edited("\"x\":30", "\"x\":1e400") << 2 << Bytes()
            << "line 3, column 16: not JSON: Number too big to be stored in double.";
        // The smallest float32 above 0 is about 1.4e-45. Rounding 1e-50 to 0 would lose the value,
        // so it is refused like one too large.
        QTest::newRow("a float below float32's least")
            << edited("\"x\":30", "\"x\":1e-50") << 1 << Bytes()
            << "point 1, \"x\": 1e-50 does not fit a float32";
    }
    void handWritten() {
        QFETCH(QByteArray, document);
        QFETCH(int, exitCode);
        QFETCH(Bytes, bytes);
        QFETCH(QString, complaint);
        TempFolder folder;
        const fs::path out = folder.path("check.bin");
        const CliRun run = buildFromInput(document, out);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        if (exitCode == 0) {
            QVERIFY(run.err.isEmpty());
            const Bytes built = readBytes(out);
            QVERIFY2(built == bytes, imageDifference(built, bytes).constData());
            return;
        }
        // The refusals share a frame: the tool's name and the source of the document in front, the
        // words about nothing written at the end. complaint is looked for within it, so a row
        // gives only the part that matters to it.
        QVERIFY2(run.err.startsWith("trovela-cli: standard input: ") &&
                     run.err.contains(complaint) && run.err.endsWith("; nothing written\n"),
                 qPrintable(run.err));
        QVERIFY(!fs::exists(out));
        // The document came through standard input, so the folder started empty: an entry left
        // over would be a temporary file or a backup.
        QCOMPARE(folderEntries(folder.root()), std::vector<std::string>{});
    }

    // The steps build on each other: the refused run must leave check.bin as old, since the next
    // run's backup is compared with old.
    void buildsOverAFileThroughItsBackup() {
        TempFolder folder;
        const Bytes old = buildFile({{point(5), {}}});
        const fs::path out = folder.write("check.bin", old);
        const fs::path json = folder.write("check.json", bytesOf(QByteArray(joinedPairDump)));
        const fs::path backup = folder.path("check.bin.trovela-backup");

        // A document with a fault changes nothing and backs nothing up.
        const fs::path bad =
            folder.write("bad.json", bytesOf(edited("\"type\":16", "\"type\":\"x\"")));
        CliRun refused = runCli({"build", str(bad), "--out", str(out)});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains(str(bad) + ": line 3, column "), qPrintable(refused.err));
        QCOMPARE(readBytes(out), old);
        QVERIFY(!fs::exists(backup));

        CliRun run = runCli({"build", str(json), "--out", str(out)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.isEmpty() && run.err.isEmpty());
        QCOMPARE(readBytes(out), joinedPair());
        QCOMPARE(readBytes(backup), old);

        // Puts the folder back to its starting state; otherwise the backup of the run before would
        // still be there and hide whether a run with --no-backup makes one.
        fs::remove(backup);
        writeBytes(out, old);
        QCOMPARE(runCli({"build", str(json), "--out", str(out), "--no-backup"}).exitCode, 0);
        QCOMPARE(readBytes(out), joinedPair());
        QVERIFY(!fs::exists(backup));
        QCOMPARE(folderEntries(folder.root()),
                 (std::vector<std::string>{"bad.json", "check.bin", "check.json"}));
    }

    void needsNoStandardOutput() {
        // build reports nothing: with its output closed or full nothing is lost.
        TempFolder folder;
        const fs::path json = folder.write("check.json", bytesOf(QByteArray(joinedPairDump)));
        for (const CliOutput output : {CliOutput::Closed, CliOutput::Full}) {
            const fs::path out = folder.path("check.bin");
            // Removed so that the second round cannot pass with the file the first one built.
            fs::remove(out);
            const CliRun run = runCli({"build", str(json), "--out", str(out)}, output);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.err, QString());
            QCOMPARE(readBytes(out), joinedPair());
        }
    }

    void refusesWhatItCannotReadOrWrite() {
        TempFolder folder;
        const fs::path json = folder.write("check.json", bytesOf(QByteArray(joinedPairDump)));

        CliRun missing =
            runCli({"build", str(folder.path("none.json")), "--out", str(folder.path("a.bin"))});
        QCOMPARE(missing.exitCode, 2);
        QVERIFY(missing.err.contains("none.json: no such file"));

        CliRun noFolder =
            runCli({"build", str(json), "--out", str(folder.path("missing") / "a.bin")});
        QCOMPARE(noFolder.exitCode, 2);
        QVERIFY2(noFolder.err.contains("cannot be written"), qPrintable(noFolder.err));

        CliRun folderOut = runCli({"build", str(json), "--out", str(folder.root())});
        QCOMPARE(folderOut.exitCode, 2);
        QVERIFY2(folderOut.err.contains("is a folder"), qPrintable(folderOut.err));

        const Bytes old = buildFile({{point(5), {}}});
        const fs::path out = folder.write("check.bin", old);
        // The guard is made inside the condition but must last to the end of the test, so that the
        // permissions still hold while the tool runs; an optional outside gives it that life.
        std::optional<ReadOnlyFile> readOnly;
        // Where permissions do not bind, for root for example, the write would succeed and prove
        // nothing.
        if (!readOnly.emplace(out).effective()) {
            QSKIP("this file system lets the file be written whatever its permissions");
        }
        CliRun locked = runCli({"build", str(json), "--out", str(out)});
        QCOMPARE(locked.exitCode, 2);
        QVERIFY2(locked.err.contains("permission denied"), qPrintable(locked.err));
        QCOMPARE(readBytes(out), old);
    }
};

// This main makes a QCoreApplication, so no display is needed. The moc file has to be included
// after the class, because the Q_OBJECT class is defined in this source file and in no header.
QTEST_GUILESS_MAIN(BuildTest)
#include "build.moc"
