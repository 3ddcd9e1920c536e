/*
 * Runs LocationList against files of fixed-size records that the tests write into temporary
 * folders. A typical test builds the record bytes, opens the file, asks for names, picks, numeric
 * places or a name search, and compares the answers with what it wrote. Several tests change or
 * cut the file while the list has it open, which shows what is read from disk on demand and what
 * is kept in memory. A list must be opened before it can give entries, and a failed open or a
 * close leaves it empty.
 */
#include "location/location_file.h"

#include "support/fixtures.h"

#include <QTest>
#include <clocale>
#include <sys/stat.h>

using namespace trovela;
using namespace trovela::test;

namespace {

// "Вокзал" in Windows-1251.
const Bytes station1251{0xC2, 0xEE, 0xEA, 0xE7, 0xE0, 0xEB};

// For records whose coordinates do not matter to the test; the three differ so that they can be
// told apart.
Bytes named(std::string_view name) {
    return locationRecord(bytesOf(name), "1.5", "2.5", "3.5");
}

/// Every entry's name as the list reads it; "<unreadable>" where the read fails.
QStringList names(const LocationList& list) {
    QStringList names;
    for (std::int32_t k = 0; k < list.count(); ++k) {
        const auto name = list.name(k);
        // An unreadable entry keeps its place in the result, so the names after it still stand at
        // their own index.
        names << (name ? QString::fromStdString(*name) : QString("<unreadable>"));
    }
    return names;
}

/// A file of records named "place <k>", each with its k as the X text.
Bytes numberedPlaces(int records) {
    std::vector<Bytes> parts;
    // Name and X carry the same k, so a read from the wrong record shows in either: record 12 is
    // "place 12" with X "12".
    for (int k = 0; k < records; ++k) {
        parts.push_back(
            locationRecord(bytesOf("place " + std::to_string(k)), std::to_string(k), "0", "0"));
    }
    return concat(parts);
}

/// Writes record k of the file at path anew, leaving the other bytes as they are.
void rewriteRecord(const std::filesystem::path& path, std::int64_t k, const Bytes& record) {
    Bytes all = readBytes(path);
    // Records lie back to back from byte 0, so record k starts at k times the record size. The
    // copy checks no bounds: k must be a record the file already has, and the new record must be
    // of full size to replace the old one completely.
    std::copy(record.begin(), record.end(),
              all.begin() + static_cast<std::ptrdiff_t>(k * locationLayout::recordSize));
    writeBytes(path, all);
}

} // namespace

// Holds no list or file of its own: the tests create their own, so none depends on what another
// left behind. Only the locale set in initTestCase is shared.
class LocationFile : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void onlyWholeRecordsGiveEntries_data();
    void onlyWholeRecordsGiveEntries();
    void namesLoseOnlyTrailingSpaces_data();
    void namesLoseOnlyTrailingSpaces();
    void cyrillicNameFromWindows1251();
    void equalNamesPickTheirOwnRecords();
    void coordinatesKeepAllNineCharacters_data();
    void coordinatesKeepAllNineCharacters();
    void pickOfAShortenedFileFailsAndKeepsTheBuffer();
    void placesReadTheCoordinatesAsNumbers();
    void placesReadEverySliceOfALargeFile();
    void namesAreReadFromTheFileWhenAskedFor();
    void namesOfRecordsCutFromTheFileFail();
    void findNameScansItsRangeOfWholeRecords();
    void reopeningReadsAfreshAndAFailedOpenLeavesNothing();
    void pipeOrDeviceIsRefusedAtOnce_data();
    void pipeOrDeviceIsRefusedAtOnce();
};

// QTest runs this once, before the tests. On Unix QCoreApplication adopts the user's locale when
// it is constructed, so the locale has to be set here, after that, and it then holds for the whole
// process.
void LocationFile::initTestCase() {
    // The names are Windows-1251; the C locale reads them as such.
    std::setlocale(LC_CTYPE, "C");
}

void LocationFile::onlyWholeRecordsGiveEntries_data() {
    QTest::addColumn<int>("records");
    // Must not exceed the size of one record, because the test takes these bytes from a single
    // record.
    QTest::addColumn<int>("extraBytes");
    // An empty file is no error: it opens with a count of 0.
    QTest::newRow("empty file") << 0 << 0;
    QTest::newRow("less than one record") << 0 << 160;
    QTest::newRow("three records") << 3 << 0;
    QTest::newRow("three records and one byte") << 3 << 1;
    QTest::newRow("three records and all but one byte") << 3 << 160;
}

void LocationFile::onlyWholeRecordsGiveEntries() {
    QFETCH(int, records);
    QFETCH(int, extraBytes);
    QStringList expected;
    for (int k = 0; k < records; ++k) {
        expected << QString("place %1").arg(k);
    }
    Bytes all = numberedPlaces(records);
    // The trailing bytes look like the start of one more record.
    Bytes partial = named("ghost");
    // The name comes first in a record, so if the partial one were counted, "ghost" would turn up
    // among the names.
    all.insert(all.end(), partial.begin(), partial.begin() + extraBytes);

    TempFolder folder;
    LocationList list;
    auto opened = list.open(folder.write("places.bin", all));
    QVERIFY(opened.ok());
    QCOMPARE(*opened, records);
    QCOMPARE(list.count(), records);
    QCOMPARE(names(list), expected);
    QVERIFY(list.isOpen());
    for (int k = 0; k < records; ++k) {
        auto picked = list.pick(k);
        QVERIFY(picked.ok());
        // The X field comes back at its full nine characters: record 2 gives "2" and eight spaces.
        // Eight is right only while k has one digit, as it does in these rows.
        QCOMPARE(picked->x, std::to_string(k) + std::string(8, ' '));
    }
    // The first index past the end; for a file without records that is already entry 0.
    QVERIFY(!list.pick(records).ok());
    QVERIFY(!list.name(records).ok());
    QVERIFY(!list.name(-1).ok());
}

void LocationFile::namesLoseOnlyTrailingSpaces_data() {
    QTest::addColumn<QByteArray>("name");
    // The byte that fills up the fields behind their texts: a space or a zero.
    QTest::addColumn<int>("pad");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spaces around") << QByteArray("  Bar  ") << int(' ') << QString("  Bar");
    QTest::newRow("only spaces") << QByteArray("   ") << int(' ') << QString();
    QTest::newRow("no name at all") << QByteArray() << int(' ') << QString();
    QTest::newRow("tab is no space") << QByteArray("Bar\t") << int(' ') << QString("Bar\t");
    // The name fills its field, so neither padding nor a closing zero follows it.
    QTest::newRow("full 128 characters")
        << QByteArray(128, 'n') << int(' ') << QString(128, QChar('n'));
    // A zero byte is no space: it stays, and shows as a space without ending the name.
    QTest::newRow("zero padding") << QByteArray("Bar") << 0 << QString("Bar") + QString(125, ' ');
    // The length is given because the text would otherwise end at its inner zero. The 124 spaces
    // of padding are dropped, the zero stays and shows as a space.
    QTest::newRow("zero inside, spaces after")
        << QByteArray("Ba\0r", 4) << int(' ') << QString("Ba r");
    // The two spaces are not trailing, since 123 zero bytes follow them in the 128-byte field, so
    // everything stays.
    QTest::newRow("spaces before zero padding")
        << QByteArray("Bar  ") << 0 << QString("Bar  ") + QString(123, ' ');
}

void LocationFile::namesLoseOnlyTrailingSpaces() {
    QFETCH(QByteArray, name);
    QFETCH(int, pad);
    QFETCH(QString, expected);
    Bytes record = locationRecord(Bytes(name.begin(), name.end()), "1", "2", "3",
                                  static_cast<std::uint8_t>(pad));
    TempFolder folder;
    LocationList list;
    // The second record shows that a name ends with its own field and that the next one is read
    // from the right place.
    QVERIFY(list.open(folder.write("places.bin", concat({record, named("next")}))).ok());
    QCOMPARE(names(list), QStringList({expected, "next"}));
    auto picked = list.pick(0);
    QVERIFY(picked.ok());
    // Holds for either padding: the eight bytes behind the 3 are spaces already, or zeros that
    // show as spaces.
    QCOMPARE(picked->z, std::string("3        "));
}

void LocationFile::cyrillicNameFromWindows1251() {
    // "Москва, вокзал" in Windows-1251, then an unassigned byte.
    const Bytes moscow{0xCC, 0xEE, 0xF1, 0xEA, 0xE2, 0xE0, 0x2C, 0x20,
                       0xE2, 0xEE, 0xEA, 0xE7, 0xE0, 0xEB, 0x98};
    TempFolder folder;
    LocationList list;
    QVERIFY(list.open(folder.write("places.bin", concat({locationRecord(moscow, "1", "2", "3"),
                                                         named("Lost Heaven")})))
                .ok());
    // The unassigned byte 0x98 becomes the replacement character U+FFFD; it neither fails the name
    // nor disturbs the next one.
    QCOMPARE(names(list), QStringList({QString("Москва, вокзал") + QChar(0xFFFD), "Lost Heaven"}));
}

void LocationFile::equalNamesPickTheirOwnRecords() {
    TempFolder folder;
    LocationList list;
    QVERIFY(
        list.open(folder.write("places.bin",
                               concat({locationRecord(bytesOf("Bar"), "1.0", "2.0", "3.0"),
                                       locationRecord(bytesOf("Bar"), "-4.0", "-5.0", "-6.0")})))
            .ok());
    QCOMPARE(names(list), QStringList({"Bar", "Bar"}));
    // The second round picks entry 1 again after entry 0 has taken its place, so a lookup by name
    // or a stale record would be noticed.
    for (int round = 0; round < 2; ++round) {
        auto second = list.pick(1);
        QVERIFY(second.ok());
        QCOMPARE(second->x, std::string("-4,0     "));
        QCOMPARE(second->y, std::string("-5,0     "));
        QCOMPARE(second->z, std::string("-6,0     "));
        // The buffer holds the record picked last. Its X text starts with '-' here, where entry 0
        // would have '1'.
        QCOMPARE(list.buffer().bytes[0], std::uint8_t('B'));
        QCOMPARE(list.buffer().bytes[locationLayout::xOffset], std::uint8_t('-'));
        auto first = list.pick(0);
        QVERIFY(first.ok());
        QCOMPARE(first->x, std::string("1,0      "));
        QCOMPARE(first->y, std::string("2,0      "));
        QCOMPARE(first->z, std::string("3,0      "));
    }
}

void LocationFile::coordinatesKeepAllNineCharacters_data() {
    QTest::addColumn<QByteArray>("field");
    // As wide as the field itself: points become commas and zero bytes become spaces, but nothing
    // is trimmed or shifted.
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two trailing spaces") << QByteArray("-123.45  ") << QByteArray("-123,45  ");
    QTest::newRow("every point replaced") << QByteArray("1.2.3    ") << QByteArray("1,2,3    ");
    QTest::newRow("leading spaces") << QByteArray("   -0.125") << QByteArray("   -0,125");
    QTest::newRow("comma stays") << QByteArray("7,5      ") << QByteArray("7,5      ");
    // Without the explicit length the array would end at the first zero, with four bytes, and fail
    // the size check of the test.
    QTest::newRow("zero padding shows as spaces")
        << QByteArray("12.5\0\0\0\0\0", 9) << QByteArray("12,5     ");
    QTest::newRow("all points") << QByteArray(".........") << QByteArray(",,,,,,,,,");
    QTest::newRow("blank") << QByteArray("         ") << QByteArray("         ");
}

void LocationFile::coordinatesKeepAllNineCharacters() {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, expected);
    // Has to come first: the view below takes nine bytes whatever the array's real size is.
    QCOMPARE(field.size(), 9);
    const std::string_view text(field.constData(), 9);
    TempFolder folder;
    LocationList list;
    // The text moves from X to Y to Z over the three records while the other fields hold "0", so a
    // wrong field offset shows up in the comparisons.
    QVERIFY(list.open(folder.write("places.bin",
                                   concat({locationRecord(bytesOf("X"), text, "0", "0"),
                                           locationRecord(bytesOf("Y"), "0", text, "0"),
                                           locationRecord(bytesOf("Z"), "0", "0", text)})))
                .ok());
    const std::string zero("0        ");
    const std::string wanted = expected.toStdString();
    auto x = list.pick(0);
    auto y = list.pick(1);
    auto z = list.pick(2);
    QVERIFY(x.ok() && y.ok() && z.ok());
    QCOMPARE(x->x, wanted);
    QCOMPARE(x->y, zero);
    QCOMPARE(y->y, wanted);
    QCOMPARE(y->z, zero);
    QCOMPARE(z->z, wanted);
    QCOMPARE(z->x, zero);
}

void LocationFile::pickOfAShortenedFileFailsAndKeepsTheBuffer() {
    TempFolder folder;
    auto path = folder.write("places.bin", concat({named("a"), named("b"), named("c")}));
    LocationList list;
    QVERIFY(list.open(path).ok());
    QVERIFY(list.pick(0).ok());
    // A copy, taken after a successful pick, to compare with once the later picks have failed.
    const LocationRecord before = list.buffer();

    // Another program cuts the file to one and a half records while the list shows it.
    std::filesystem::resize_file(path, locationLayout::recordSize + 80);
    // Entry 1 has only 80 of its bytes left and entry 2 has none; both count as failures.
    QVERIFY(!list.pick(1).ok());
    QVERIFY(!list.pick(2).ok());
    // The half record read for entry 1 must not have reached the buffer, which still holds entry
    // 0.
    QCOMPARE(list.buffer().bytes, before.bytes);
    QVERIFY(list.pick(0).ok());
    // The count dates from the open; failed picks do not correct it.
    QCOMPARE(list.count(), 3);
}

void LocationFile::reopeningReadsAfreshAndAFailedOpenLeavesNothing() {
    TempFolder folder;
    auto path = folder.write("places.bin", concat({named("old")}));
    LocationList list;
    QVERIFY(list.open(path).ok());
    // The file is replaced while the list has it open, and the next open needs no close before it.
    writeBytes(path, concat({named("new one"), named("new two")}));
    QVERIFY(list.open(path).ok());
    QCOMPARE(names(list), QStringList({"new one", "new two"}));

    // The failed open also gives up the file that was open, so the two entries just listed are
    // gone.
    QVERIFY(!list.open(folder.path("missing.bin")).ok());
    QVERIFY(!list.isOpen());
    QCOMPARE(list.count(), 0);
    QVERIFY(!list.pick(0).ok());
    QVERIFY(!list.name(0).ok());

    QVERIFY(list.open(path).ok());
    // An explicit close ends in the same state as the failed open above.
    list.close();
    QVERIFY(!list.isOpen());
    QCOMPARE(list.count(), 0);
    QVERIFY(!list.pick(0).ok());
    QVERIFY(!list.name(0).ok());
}

void LocationFile::pipeOrDeviceIsRefusedAtOnce_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("fifo") << true;
    QTest::newRow("/dev/zero") << false;
}

void LocationFile::pipeOrDeviceIsRefusedAtOnce() {
    QFETCH(bool, fifo);
    TempFolder folder;
    // A pipe without a writer would hold the open for ever; /dev/zero would never end.
    auto path = fifo ? folder.path("places.bin") : std::filesystem::path("/dev/zero");
    if (fifo) {
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    }
    LocationList list;
    // A regular file is opened first, so that the refusal can be seen to drop it.
    QVERIFY(list.open(folder.write("other.bin", concat({named("old")}))).ok());
    // No time is measured: an open that waited for a writer would simply not return.
    auto opened = list.open(path);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.error().code, ErrorCode::NotRegularFile);
    QVERIFY(!list.isOpen());
    QCOMPARE(list.count(), 0);
}

void LocationFile::placesReadTheCoordinatesAsNumbers() {
    TempFolder folder;
    LocationList list;
    QVERIFY(list.open(folder.write("places.bin",
                                   concat({locationRecord(bytesOf("dot"), "-123.45", "7", "12.5"),
                                           locationRecord(bytesOf("text"), "1.2.3", "7", "4"),
                                           locationRecord(station1251, "1,5", "7", "-2"),
                                           locationRecord(bytesOf("blank"), "", "7", "4")})))
                .ok());
    auto places = list.places();
    QVERIFY(places.ok());
    // "1.2.3" and the blank X are not numbers, so those two records are left out, although their Z
    // reads well.
    QCOMPARE(places->size(), std::size_t(2));
    QCOMPARE((*places)[0].entry, 0);
    QCOMPARE((*places)[0].name, std::string("dot"));
    QCOMPARE((*places)[0].x, -123.45f);
    QCOMPARE((*places)[0].z, 12.5f);
    // The entry is the record's index in the file, not the position in this result, so it can
    // still be passed to pick.
    QCOMPARE((*places)[1].entry, 2);
    QCOMPARE(QString::fromStdString((*places)[1].name), QString("Вокзал"));
    // A comma works as the decimal sign just as a point does.
    QCOMPARE((*places)[1].x, 1.5f);
    QCOMPARE((*places)[1].z, -2.0f);
    list.close();
    places = list.places();
    // On a closed list this succeeds with no places, whereas name, pick and findName fail.
    QVERIFY(places.ok() && places->empty());
}

void LocationFile::placesReadEverySliceOfALargeFile() {
    // More records than one slice of the scan holds, and a partial record at the end.
    constexpr int records = 9000;
    Bytes all = numberedPlaces(records);
    // A hundred spaces are less than one record, so the number of places stays at 9000.
    all.resize(all.size() + 100, ' ');
    TempFolder folder;
    LocationList list;
    QVERIFY(list.open(folder.write("places.bin", all)).ok());
    auto places = list.places();
    QVERIFY(places.ok());
    QCOMPARE(places->size(), std::size_t(records));
    // The first and last records, and pairs on either side of 4096 and 8192, where a scan in
    // slices could lose or repeat one.
    for (int k : {0, 4095, 4096, 8191, 8192, records - 1}) {
        const LocationPlace& place = (*places)[static_cast<std::size_t>(k)];
        QCOMPARE(place.entry, k);
        QCOMPARE(place.name, "place " + std::to_string(k));
        QCOMPARE(place.x, float(k));
    }
}

void LocationFile::namesAreReadFromTheFileWhenAskedFor() {
    // Far more pages than the list keeps: asked for out of order, every name still
    // comes from its own record.
    constexpr int records = LocationList::pageRecords * 40 + 5;
    // Rounded up, because the last five records need a page of their own: 41 pages in all.
    const std::size_t pages = (records + LocationList::pageRecords - 1) / LocationList::pageRecords;
    // Fails if the list ever keeps enough pages to hold the whole file, since the test would then
    // no longer make it drop any.
    QVERIFY(pages > LocationList::keptPages);
    TempFolder folder;
    const auto path = folder.write("places.bin", numberedPlaces(records));
    LocationList list;
    QVERIFY(list.open(path).ok());

    // Past the first page, nothing has been read at the open: a record changed on disk
    // since shows as it is now.
    const int changed = LocationList::pageRecords * 30 + 7;
    // Has to come after the open and before the first name from that page, as a kept page would
    // still show the old text.
    rewriteRecord(path, changed, locationRecord(bytesOf("changed"), "1", "1", "1"));

    std::vector<int> order;
    // Backwards first, then forwards with another step, so the list returns to pages after reading
    // many others.
    for (int k = records - 1; k >= 0; k -= 37) {
        order.push_back(k);
    }
    for (int k = 0; k < records; k += 53) {
        order.push_back(k);
    }
    // Asked for by itself, because neither walk need land on it. If one does, the comparison below
    // already expects the new name.
    order.push_back(changed);
    for (int k : order) {
        const auto name = list.name(k);
        QVERIFY(name.ok());
        QCOMPARE(*name, k == changed ? std::string("changed") : "place " + std::to_string(k));
    }
}

void LocationFile::namesOfRecordsCutFromTheFileFail() {
    constexpr int records = LocationList::pageRecords * 4;
    TempFolder folder;
    const auto path = folder.write("places.bin", numberedPlaces(records));
    LocationList list;
    QVERIFY(list.open(path).ok());
    // Cut inside the third page, in the middle of a record: the entries stay, the names
    // of the records the file no longer holds whole cannot be read.
    const int kept = LocationList::pageRecords * 2 + 10;
    std::filesystem::resize_file(path, locationLayout::recordSize * kept + 80);
    QCOMPARE(list.count(), records);
    for (int k = 0; k < records; ++k) {
        const auto name = list.name(k);
        // The third page is only partly there: its first ten records still give their names, the
        // eleventh has 80 bytes left and fails.
        QCOMPARE(name.ok(), k < kept);
        if (name) {
            QCOMPARE(*name, "place " + std::to_string(k));
        } else {
            QCOMPARE(name.error().code, ErrorCode::ShortRead);
        }
    }
    // A name already read stays as it was read while its page is kept; its record is
    // read again for a pick.
    std::filesystem::resize_file(path, 0);
    const auto first = list.name(0);
    QVERIFY(first.ok());
    QCOMPARE(*first, std::string("place 0"));
    QVERIFY(!list.pick(0).ok());
}

void LocationFile::findNameScansItsRangeOfWholeRecords() {
    // More records than one slice of the scan reads at once.
    constexpr int records = 9000;
    TempFolder folder;
    const auto path = folder.write("places.bin", numberedPlaces(records));
    LocationList list;
    QVERIFY(list.open(path).ok());
    // Hides the record builder of the same name inside this test. The inner lambda keeps its own
    // copy of the wanted text, so it stays valid after this call returns.
    const auto named = [](std::string wanted) {
        return [wanted](std::string_view name) { return name == wanted; };
    };
    const auto find = [&](std::int32_t first, std::int32_t end, std::size_t leadingBytes,
                          const std::function<bool(std::string_view)>& test) {
        const auto found = list.findName(first, end, leadingBytes, test);
        // Folds the result into one number: the entry found, -1 for a scan without a match, -2 for
        // a scan that failed.
        return found ? found->value_or(-1) : -2;
    };
    QCOMPARE(find(0, records, 0, named("place 8500")), 8500);
    // The end is exclusive: 8500 to 8501 is the single entry 8500, and the next line, ending at
    // 8500, misses it.
    QCOMPARE(find(8500, 8501, 0, named("place 8500")), 8500);
    QCOMPARE(find(0, 8500, 0, named("place 8500")), -1);
    QCOMPARE(find(8501, records, 0, named("place 8500")), -1);
    // A range reaching past either end is cut to the entries that exist. A leadingBytes of 0
    // compares whole names.
    QCOMPARE(find(-5, records + 5, 0, named("place 0")), 0);
    // Only the leading bytes are decoded: every name then reads the same.
    QCOMPARE(find(4000, records, 7, named("place 4")), 4000);
    QCOMPARE(find(4001, records, 7, named("place 4")), 4001);
    // "place 40" has eight characters, and no name cut to seven can equal it.
    QCOMPARE(find(4001, records, 7, named("place 40")), -1);

    // A file shortened since it was opened is scanned as far as it holds whole records.
    std::filesystem::resize_file(path, locationLayout::recordSize * 5000 + 20);
    QCOMPARE(find(0, records, 0, named("place 4999")), 4999);
    // Entry 5000 has only 20 bytes left: it is passed over as no match, not reported as a failure.
    QCOMPARE(find(0, records, 0, named("place 5000")), -1);
    list.close();
    QCOMPARE(find(0, records, 0, named("place 0")), -2);
}

QTEST_GUILESS_MAIN(LocationFile)
#include "location_file.moc"
