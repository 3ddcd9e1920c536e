// make_checkbin's command line: each option reaches the generator field it names, number
// text reads as the rest of the project reads it, and a wrong line writes nothing.

#include "support/fixtures.h"
#include "tools/generators/checkbin_generator.h"

#include <QProcess>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

// Lets the expected options travel through the test table as a QVariant.
Q_DECLARE_METATYPE(trovela::GeneratorOptions)

namespace {

/// Runs the tool with arguments and then "--out out"; its exit code, or -1.
int makeCheckBin(QStringList arguments, const std::filesystem::path& out) {
    // The output path comes last, so the "missing value" row really runs as "--points --out" and
    // the path.
    arguments << "--out" << QString::fromStdString(out.string());
    QProcess process;
    process.start(QString(TROVELA_BINARY_DIR) + "/tools/make_checkbin", arguments);
    // This also returns false when the tool could not be started. The -1 differs from both exit
    // codes the tests expect, 0 and 2, so either case fails the test.
    if (!process.waitForFinished(30000)) {
        return -1;
    }
    // After a crash exitCode() has no meaning, so it is read for a normal exit alone.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

GeneratorOptions withPoints(std::int32_t points) {
    GeneratorOptions o;
    o.points = points;
    return o;
}

} // namespace

class MakeCheckBinTest : public QObject {
    Q_OBJECT

  private slots:
    void optionsReachTheGenerator_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<GeneratorOptions>("expected");

        QTest::newRow("defaults") << QStringList{} << GeneratorOptions{};
        // The values all differ, so two options stored in each other's fields would change the
        // output. --links-per-point is left to a row of its own, because this one sets an exact
        // total.
        GeneratorOptions every = withPoints(60);
        every.totalLinks = 150;
        every.seed = 9;
        every.heavyPoints = 2;
        every.heavyLinks = 20;
        every.oneWayShare = 0.25;
        QTest::newRow("every option")
            << QStringList{"--points",      "60", "--links",         "150",
                           "--seed",        "9",  "--heavy-points",  "2",
                           "--heavy-links", "20", "--one-way-share", "0.25"}
            << every;
        GeneratorOptions perPoint = withPoints(50);
        perPoint.linksPerPoint = 2.5;
        QTest::newRow("links per point")
            << QStringList{"--points", "50", "--links-per-point", "2.5"} << perPoint;
        // A leading zero is no octal prefix.
        GeneratorOptions decimal = withPoints(10);
        // Read as octal, "010" would give 8 for both the point count and the seed.
        decimal.seed = 10;
        QTest::newRow("leading zeros")
            << QStringList{"--points", "010", "--seed", "010"} << decimal;
        QTest::newRow("the last value counts")
            << QStringList{"--points", "5", "--points", "9"} << withPoints(9);
    }
    void optionsReachTheGenerator() {
        QFETCH(QStringList, arguments);
        QFETCH(GeneratorOptions, expected);
        TempFolder folder;
        const auto out = folder.path("generated.bin");
        QCOMPARE(makeCheckBin(arguments, out), 0);
        const Bytes written = readBytes(out);
        // The expected bytes come from the same generator inside the test, so a difference points
        // to how the command line was read. This relies on equal options giving equal bytes.
        const Bytes wanted = generateCheckBin(expected);
        QVERIFY2(written == wanted, imageDifference(written, wanted));
    }

    void wrongLinesWriteNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("hex") << QStringList{"--points", "0x10"};
        QTest::newRow("not a number") << QStringList{"--seed", "x"};
        QTest::newRow("negative seed") << QStringList{"--seed", "-1"};
        QTest::newRow("unknown option") << QStringList{"--bogus", "1"};
        QTest::newRow("missing value") << QStringList{"--points"};
        // The text is a proper number; it is the generator's limit of 32767 points that it breaks.
        QTest::newRow("too many points") << QStringList{"--points", "40000"};
    }
    void wrongLinesWriteNothing() {
        QFETCH(QStringList, arguments);
        TempFolder folder;
        const auto out = folder.path("generated.bin");
        // Exactly 2 is required, so a crash or a timeout, reported as -1, does not pass for a
        // refusal.
        QCOMPARE(makeCheckBin(arguments, out), 2);
        // Not even an empty file may be left behind.
        QVERIFY(!std::filesystem::exists(out));
    }

    // Starts the tool directly, since makeCheckBin adds --out to each call.
    void outIsRequired() {
        QProcess process;
        process.start(QString(TROVELA_BINARY_DIR) + "/tools/make_checkbin", {"--points", "5"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(MakeCheckBinTest)
#include "make_checkbin.moc"
