/*
 * Tests writing, reading and parsing of the JSON map document kept beside a check.bin, and the
 * conversion of its picture path between stored and full form. Before every test and data row,
 * init() makes a new temporary folder and points m_checkBin into it; the check.bin itself is never
 * created, as the document's path is derived from that name alone. Reading has three outcomes the
 * tests tell apart: an error, success without a document, and success with one. The _data slots
 * supply rows to the slot of the same name.
 */
#include "map/map_document.h"

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace trovela;

namespace {

// Yields an empty string for a file that cannot be opened as well as for an empty one. Binary mode
// keeps the bytes exact for comparison.
std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeText(const std::filesystem::path& path, std::string_view text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // caller reads it. Empty text still creates a file, or cuts an existing one to zero bytes.
    std::ofstream(path, std::ios::binary) << text;
}

MapDocument sampleDocument() {
    MapDocument document;
    // The quotes need escaping in JSON, and é must come out as its two UTF-8 bytes, C3 A9.
    document.picture = std::filesystem::path(u8"pictures/Lost \"Heaven\" été.png");
    document.opacity = 60;
    document.rotation = false;
    // Every fraction here is exact in binary (.5, .25, .125), so the expected text has short
    // digits.
    document.pairs = {{120.5, 88, -1500, 320.25}, {4000, 3100, 1210.5, -960.125}};
    return document;
}

} // namespace

class MapDocumentTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void theDocumentIsWrittenAsLaidOut();
    void aWrittenDocumentReadsBack();
    void aMissingOrEmptyDocumentIsNone();
    void whatIsNoRegularFileIsRefused();
    void malformedDocumentsAreRefused_data();
    void malformedDocumentsAreRefused();
    void thePictureIsKeptRelativeWhenBelowTheFile_data();
    void thePictureIsKeptRelativeWhenBelowTheFile();

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::filesystem::path m_checkBin;
};

void MapDocumentTest::init() {
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder, so no
    // document leaks from one row into the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_checkBin = std::filesystem::path(m_dir->path().toStdString()) / "check.bin";
}

void MapDocumentTest::theDocumentIsWrittenAsLaidOut() {
    // The suffix is appended to the whole file name; .bin is not replaced.
    QCOMPARE(mapDocumentPath(m_checkBin), m_checkBin.parent_path() / "check.bin.trovela-map");
    QVERIFY(writeMapDocument(m_checkBin, sampleDocument()));
    const std::string expected =
        "{\n"
        "  \"format\": \"trovela-map\",\n"
        "  \"version\": 1,\n"
        "  \"picture\": \"pictures/Lost \\\"Heaven\\\" \xC3\xA9t\xC3\xA9.png\",\n"
        "  \"opacity\": 60,\n"
        "  \"rotation\": false,\n"
        "  \"pairs\": [\n"
        "    {\"picture\": [120.5, 88], \"world\": [-1500, 320.25]},\n"
        "    {\"picture\": [4000, 3100], \"world\": [1210.5, -960.125]}\n"
        "  ]\n"
        "}\n";
    QCOMPARE(contentsOf(mapDocumentPath(m_checkBin)), expected);
    // Nothing else is left in the folder: no temporary file, and no check.bin made.
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(m_checkBin.parent_path())) {
        ++files;
    }
    QCOMPARE(files, 1);
}

void MapDocumentTest::aWrittenDocumentReadsBack() {
    MapDocument first = sampleDocument();
    QVERIFY(writeMapDocument(m_checkBin, first));
    auto read = readMapDocument(m_checkBin);
    // The outer check is for an error, the inner for a document; both must pass before the double
    // dereference.
    QVERIFY(read && read->has_value());
    QVERIFY(**read == first);

    // Written again over the first: a placement redone, with rotation and three pairs,
    // numbers whose shortest digits are long.
    MapDocument second;
    // An absolute path comes back absolute here, and the relative one above came back relative:
    // writing and reading leave the form alone, and the conversion is left to storedPicturePath()
    // and resolvedPicturePath().
    second.picture = m_checkBin.parent_path() / "city.jpg";
    second.opacity = 0;
    // 1.0 / 3 takes 16 significant digits to read back as the same double. The pixels must differ,
    // since two pairs on one pixel are refused.
    second.pairs = {{0.1, 0.2, 1.0 / 3, -2.0 / 3}, {512, 0, 1e-7, 12345.678}, {0, 512, -3, 4}};
    QVERIFY(writeMapDocument(m_checkBin, second));
    read = readMapDocument(m_checkBin);
    QVERIFY(read && read->has_value());
    QVERIFY(**read == second);
}

void MapDocumentTest::aMissingOrEmptyDocumentIsNone() {
    auto read = readMapDocument(m_checkBin);
    QVERIFY(read && !read->has_value());
    // A zero-length file counts as no document, although other text that is not JSON is malformed.
    writeText(mapDocumentPath(m_checkBin), "");
    read = readMapDocument(m_checkBin);
    QVERIFY(read && !read->has_value());
}

void MapDocumentTest::whatIsNoRegularFileIsRefused() {
    const auto path = mapDocumentPath(m_checkBin);
    std::filesystem::create_directory(path);
    auto read = readMapDocument(m_checkBin);
    QVERIFY(!read);
    QCOMPARE(read.error().code, ErrorCode::NotRegularFile);
    // The directory has to go first, because mkfifo fails on a name already in use.
    std::filesystem::remove(path);
    // A pipe without a writer is refused at once rather than waited on.
    QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    read = readMapDocument(m_checkBin);
    QVERIFY(!read);
    QCOMPARE(read.error().code, ErrorCode::NotRegularFile);
}

void MapDocumentTest::malformedDocumentsAreRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("offset"); ///< where the fault is reported
    // These 58 bytes lack the closing brace, so a row can append more keys; offsets past them are
    // written as head.size() plus a position in the appended text.
    const QByteArray head = R"({"format": "trovela-map", "version": 1, "picture": "a.png")";
    QTest::newRow("not JSON") << QByteArray("picture=a.png") << 0;
    QTest::newRow("cut short") << head << int(head.size());
    QTest::newRow("an array") << QByteArray("[1, 2]") << 0;
    QTest::newRow("another format")
        << QByteArray(R"({"format": "tiled", "version": 1, "picture": "a.png"})") << 11;
    QTest::newRow("a later version")
        << QByteArray(R"({"format": "trovela-map", "version": 2, "picture": "a.png"})") << 37;
    // A missing key has no place of its own, so the fault is put at the object's opening brace.
    QTest::newRow("no picture") << QByteArray(R"({"format": "trovela-map", "version": 1})") << 0;
    QTest::newRow("a number for the picture")
        << QByteArray(R"({"format": "trovela-map", "version": 1, "picture": 7})") << 51;
    // The appended text is `, "opacity": 101}`: the key starts at 2, the colon is at 11 and the
    // value at 13.
    QTest::newRow("opacity above 100") << head + R"(, "opacity": 101})" << int(head.size()) + 13;
    QTest::newRow("opacity as text") << head + R"(, "opacity": "50"})" << int(head.size()) + 13;
    QTest::newRow("opacity not whole") << head + R"(, "opacity": 50.5})" << int(head.size()) + 13;
    QTest::newRow("rotation as a number") << head + R"(, "rotation": 1})" << int(head.size()) + 14;
    // Offset 11 is the array's opening bracket: the fault lies in the list as a whole, as with
    // pairs on one pixel. A fault within one pair is reported at that pair's brace, 12.
    QTest::newRow("one pair") << head + R"(, "pairs": [{"picture": [0, 0], "world": [0, 0]}]})"
                              << int(head.size()) + 11;
    QTest::newRow("a pair without its place")
        << head + R"(, "pairs": [{"picture": [0, 0]}, {"picture": [1, 1], "world": [0, 0]}]})"
        << int(head.size()) + 12;
    QTest::newRow("three numbers for a pixel")
        << head + R"(, "pairs": [{"picture": [0, 0, 0], "world": [0, 0]}]})"
        << int(head.size()) + 12;
    QTest::newRow("pairs on one pixel")
        << head + R"(, "pairs": [{"picture": [5, 5], "world": [0, 0]},)" +
               R"( {"picture": [5, 5], "world": [9, 9]}]})"
        << int(head.size()) + 11;
    // Points at the second key, not at its value.
    QTest::newRow("a key twice") << head + R"(, "picture": "b.png"})" << int(head.size()) + 2;
    QTest::newRow("bytes after it") << head + "} x" << int(head.size()) + 2;
    QTest::newRow("a leading zero") << head + R"(, "opacity": 050})" << int(head.size()) + 13;
    // The 5 is at 13 and the point at 14; the fault is at 15, where a digit had to follow.
    QTest::newRow("a bare point") << head + R"(, "opacity": 5.})" << int(head.size()) + 15;
    // The escape fills 8 to 13, so the fault is reported just after it, at the closing quote.
    QTest::newRow("a lone surrogate") << head + R"(, "x": "\udc00"})" << int(head.size()) + 14;
    QTest::newRow("a raw line break in text")
        << head + ", \"x\": \"a\nb\"}" << int(head.size()) + 9;
    // The brackets begin at 7, so 23 is the 17th of the 40, already inside the outer object.
    QTest::newRow("nested too deep")
        << head + R"(, "x": )" + QByteArray(40, '[') + QByteArray(40, ']') + "}"
        << int(head.size()) + 23;
}

void MapDocumentTest::malformedDocumentsAreRefused() {
    QFETCH(QByteArray, text);
    QFETCH(int, offset);
    const auto parsed = parseMapDocument(std::string_view(text.constData(), text.size()));
    QVERIFY(!parsed);
    QCOMPARE(parsed.error().code, ErrorCode::Malformed);
    // QCOMPARE wants both sides of one type, hence the cast.
    QCOMPARE(parsed.error().offset, std::int64_t(offset));
    // As a file beside the check.bin, the same.
    writeText(mapDocumentPath(m_checkBin), std::string_view(text.constData(), text.size()));
    const auto read = readMapDocument(m_checkBin);
    QVERIFY(!read);
    QCOMPARE(read.error().code, ErrorCode::Malformed);
}

void MapDocumentTest::thePictureIsKeptRelativeWhenBelowTheFile_data() {
    QTest::addColumn<QString>("checkBin");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("stored");
    QTest::newRow("beside it") << "/games/city/check.bin"
                               << "/games/city/map.png"
                               << "map.png";
    QTest::newRow("below it") << "/games/city/check.bin"
                              << "/games/city/pictures/./map.png"
                              << "pictures/map.png";
    QTest::newRow("a folder up") << "/games/city/check.bin"
                                 << "/games/map.png"
                                 << "/games/map.png";
    // "/games/city" is a textual prefix of "/games/city2", so paths must be compared by whole
    // components, not as strings.
    QTest::newRow("a sibling folder") << "/games/city/check.bin"
                                      << "/games/city2/map.png"
                                      << "/games/city2/map.png";
    // The raw path begins with the check.bin's folder but leaves it once the ".." parts are worked
    // out, so it is stored in full.
    QTest::newRow("down and up again") << "/games/city/check.bin"
                                       << "/games/city/pictures/../../map.png"
                                       << "/games/map.png";
}

void MapDocumentTest::thePictureIsKeptRelativeWhenBelowTheFile() {
    QFETCH(QString, checkBin);
    QFETCH(QString, picture);
    QFETCH(QString, stored);
    const std::filesystem::path file = checkBin.toStdString();
    const auto kept = storedPicturePath(file, picture.toStdString());
    QCOMPARE(QString::fromStdString(kept.generic_string()), stored);
    // Resolving must lead back to the picture given; both sides are normalised because some rows
    // contain "." or "..".
    QCOMPARE(resolvedPicturePath(file, kept).lexically_normal(),
             std::filesystem::path(picture.toStdString()).lexically_normal());
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(MapDocumentTest)
#include "map_document.moc"
