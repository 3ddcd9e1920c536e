/*
 * Runs the make_locations tool as a separate process and reads the files it writes back through
 * LocationList. One test plants three points of its own and expects each record beside one of
 * them, another puts the sample files through the same distance check, and the last covers how
 * number arguments are read. Only the character locale, set once before the tests, is shared;
 * files written go to a TempFolder local to the test. Picked coordinates are text and pass through
 * number() before they are compared.
 */
#include "location/location_file.h"
#include "support/fixtures.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>

using namespace trovela;
using namespace trovela::test;

namespace {

/// Runs the generator and returns its exit code.
int makeLocations(const QStringList& arguments) {
    QProcess process;
    process.start(QString(TROVELA_BINARY_DIR) + "/tools/make_locations", arguments);
    // A tool that cannot start or still runs after 30 seconds gives -1, as does a crash below.
    // That value matches neither 0 nor 2, the codes the tests compare with. The QProcess
    // destructor ends a tool that is still running.
    if (!process.waitForFinished(30000)) {
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

/// A picked coordinate text ("," as decimal point) as a number.
double number(std::string text) {
    for (auto& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    // std::from_chars skips no leading blanks and takes only "." as decimal point, whatever the
    // locale: " -1500,25" is read from the minus sign and gives -1500.25.
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // std::from_chars leaves value alone when it finds no number, so NaN comes back. NaN fails
    // every <= comparison, so an unreadable x or z can never count as near a point.
    double value = std::nan("");
    std::from_chars(text.data() + first, text.data() + last + 1, value);
    return value;
}

} // namespace

class MakeLocations : public QObject {
    Q_OBJECT
  private slots:
    // On Unix QCoreApplication adopts the environment's locale before this runs. Setting "C" here
    // keeps the Cyrillic name comparisons independent of the machine's settings.
    void initTestCase() { std::setlocale(LC_CTYPE, "C"); }
    void writesNamedRecordsNearTheGivenPoints();
    void sampleLocationsLieNearTheSamplePoints();
    void numbersReadAsDecimals();
};

void MakeLocations::writesNamedRecordsNearTheGivenPoints() {
    TempFolder folder;
    const std::vector<PointRecord> points{point(-1500.25f, 3, 220), point(12, -4, -3010.5f),
                                          point(880, 10, 0.5f)};
    std::vector<FixturePoint> fixture;
    for (const auto& p : points) {
        fixture.push_back({p, {}});
    }
    const auto check = folder.write("check.bin", buildFile(fixture));
    const auto out = folder.path("places.bin");
    QCOMPARE(makeLocations({"--records", "40", "--near", QString::fromStdString(check.string()),
                            "--seed", "7", "--out", QString::fromStdString(out.string())}),
             0);
    // The size must match exactly, so the file holds nothing but its 40 records.
    QCOMPARE(readBytes(out).size(), std::size_t(40 * locationLayout::recordSize));

    LocationList list;
    auto entries = list.open(out);
    QVERIFY(entries.ok());
    QCOMPARE(*entries, 40);
    // Records count from 0 but the numbers in the names from 1, so record 11 carries 12.
    QCOMPARE(QString::fromStdString(*list.name(0)), QString("Station 1"));
    QCOMPARE(QString::fromStdString(*list.name(1)), QString("Вокзал 2"));
    QCOMPARE(QString::fromStdString(*list.name(11)), QString("Ёлка у церкви 12"));
    for (std::int32_t k = 0; k < 40; ++k) {
        auto picked = list.pick(k);
        QVERIFY(picked.ok());
        const double x = number(picked->x), z = number(picked->z);
        // The height only has to be readable; it is not compared with the planted points.
        QVERIFY2(!std::isnan(number(picked->y)), picked->y.c_str());
        bool near = false;
        for (const auto& p : points) {
            // Each axis is checked by itself, which makes the allowed area a square: a record 4.9
            // off in both x and z passes, though it lies about 6.9 away.
            near = near || (std::fabs(x - p.x) <= 5.01 && std::fabs(z - p.z) <= 5.01);
        }
        QVERIFY2(near, (picked->x + picked->z).c_str());
    }

    // The same seed gives the same file.
    const auto again = folder.path("again.bin");
    QCOMPARE(makeLocations({"--records", "40", "--near", QString::fromStdString(check.string()),
                            "--seed", "7", "--out", QString::fromStdString(again.string())}),
             0);
    QCOMPARE(readBytes(again), readBytes(out));
    QVERIFY(makeLocations({"--records", "-1", "--out", QString::fromStdString(again.string())}) !=
            0);
}

void MakeLocations::sampleLocationsLieNearTheSamplePoints() {
    // TROVELA_TEST_DATA is <source>/tests/data, which need not exist.
    const auto examples =
        std::filesystem::path(TROVELA_TEST_DATA).parent_path().parent_path() / "examples";
    auto check = WaypointFile::open(examples / "sample-check.bin", Access::Read);
    QVERIFY(check.ok());
    auto count = check->readPointCount();
    QVERIFY(count.ok());
    auto points = check->readPoints(0, *count);
    QVERIFY(points.ok());

    LocationList list;
    auto entries = list.open(examples / "sample-locations.bin");
    QVERIFY(entries.ok());
    QVERIFY(*entries >= 10);
    QCOMPARE(QString::fromStdString(*list.name(1)), QString("Вокзал 2"));
    for (std::int32_t k = 0; k < *entries; ++k) {
        auto picked = list.pick(k);
        QVERIFY(picked.ok());
        const double x = number(picked->x), z = number(picked->z);
        const bool near = std::any_of(points->begin(), points->end(), [&](const PointRecord& p) {
            return std::fabs(x - p.x) <= 5.01 && std::fabs(z - p.z) <= 5.01;
        });
        QVERIFY2(near, list.name(k)->c_str());
    }
}

void MakeLocations::numbersReadAsDecimals() {
    TempFolder folder;
    const auto zeros = QString::fromStdString(folder.path("zeros.bin").string());
    const auto plain = QString::fromStdString(folder.path("plain.bin").string());
    const auto hex = QString::fromStdString(folder.path("hex.bin").string());
    // A leading zero is no octal prefix, in the count as in the seed.
    QCOMPARE(makeLocations({"--records", "010", "--seed", "010", "--out", zeros}), 0);
    QCOMPARE(makeLocations({"--records", "10", "--seed", "10", "--out", plain}), 0);
    QCOMPARE(readBytes(folder.path("zeros.bin")).size(),
             std::size_t(10 * locationLayout::recordSize));
    // Read as octal, "010" would be 8. The size above settles the count; equal bytes cover the
    // seed as well.
    QCOMPARE(readBytes(folder.path("zeros.bin")), readBytes(folder.path("plain.bin")));
    QCOMPARE(makeLocations({"--records", "0x10", "--out", hex}), 2);
    // No other call writes hex.bin and the folder is new, so the file could only come from the
    // refused run.
    QVERIFY(!std::filesystem::exists(folder.path("hex.bin")));
}

QTEST_GUILESS_MAIN(MakeLocations)
#include "make_locations.moc"
