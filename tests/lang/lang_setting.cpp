#include "lang/lang_setting.h"

#include "support/fixtures.h"
#include "support/read_only.h"

#include <QTest>
#include <optional>

using namespace trovela;
using namespace trovela::test;

Q_DECLARE_METATYPE(std::optional<trovela::test::Bytes>)

class LangSetting : public QObject {
    Q_OBJECT
  private slots:
    void startUpReadsAndWritesBack_data();
    void startUpReadsAndWritesBack();
    void readingCreatesAnEmptyFileAndWritesNothing();
    void storingChangesByteZeroOnly_data();
    void storingChangesByteZeroOnly();
    void failuresGiveEnglishAndStayQuiet();
    void unwritableFolderStillGivesAChoice();
};

void LangSetting::startUpReadsAndWritesBack_data() {
    QTest::addColumn<std::optional<Bytes>>("initial");
    QTest::addColumn<char>("expected");
    QTest::addColumn<Bytes>("after");
    QTest::newRow("missing") << std::optional<Bytes>() << 'e' << bytesOf("e");
    QTest::newRow("empty") << std::optional(Bytes{}) << 'e' << bytesOf("e");
    QTest::newRow("r") << std::optional(bytesOf("r")) << 'r' << bytesOf("r");
    QTest::newRow("e") << std::optional(bytesOf("e")) << 'e' << bytesOf("e");
    QTest::newRow("f") << std::optional(bytesOf("f")) << 'f' << bytesOf("f");
    QTest::newRow("upper R") << std::optional(bytesOf("R")) << 'e' << bytesOf("e");
    QTest::newRow("upper E") << std::optional(bytesOf("E")) << 'e' << bytesOf("e");
    QTest::newRow("other byte") << std::optional(Bytes{0x00, 'r'}) << 'e' << Bytes{'e', 'r'};
    // Only the first byte counts and the rest is kept, length included.
    const Bytes tail{'f', 'r', 0x00, 0xFF, '\r', '\n'};
    QTest::newRow("f and more") << std::optional(tail) << 'f' << tail;
}

// Start-up reads the choice and stores it again, as choosing it would.
void LangSetting::startUpReadsAndWritesBack() {
    QFETCH(std::optional<Bytes>, initial);
    QFETCH(char, expected);
    QFETCH(Bytes, after);
    TempFolder folder;
    const auto folderPath = folder.path("");
    if (initial) {
        folder.write("lang.ini", *initial);
    }
    const char code = readLanguageSetting(folderPath);
    QCOMPARE(code, expected);
    storeLanguageSetting(folderPath, code);
    QCOMPARE(readBytes(folder.path("lang.ini")), after);
}

void LangSetting::readingCreatesAnEmptyFileAndWritesNothing() {
    TempFolder folder;
    QCOMPARE(readLanguageSetting(folder.path("")), 'e');
    QVERIFY(std::filesystem::exists(folder.path("lang.ini")));
    QCOMPARE(readBytes(folder.path("lang.ini")), Bytes{});

    const Bytes stored{'R', 'x', 'y'};
    folder.write("lang.ini", stored);
    QCOMPARE(readLanguageSetting(folder.path("")), 'e');
    QCOMPARE(readBytes(folder.path("lang.ini")), stored);
}

void LangSetting::storingChangesByteZeroOnly_data() {
    QTest::addColumn<std::optional<Bytes>>("initial");
    QTest::addColumn<char>("code");
    QTest::addColumn<Bytes>("after");
    QTest::newRow("missing") << std::optional<Bytes>() << 'r' << bytesOf("r");
    QTest::newRow("empty") << std::optional(Bytes{}) << 'f' << bytesOf("f");
    QTest::newRow("f then English") << std::optional(bytesOf("fABC\n")) << 'e' << bytesOf("eABC\n");
    QTest::newRow("same code") << std::optional(bytesOf("rr")) << 'r' << bytesOf("rr");
}

void LangSetting::storingChangesByteZeroOnly() {
    QFETCH(std::optional<Bytes>, initial);
    QFETCH(char, code);
    QFETCH(Bytes, after);
    TempFolder folder;
    if (initial) {
        folder.write("lang.ini", *initial);
    }
    storeLanguageSetting(folder.path(""), code);
    QCOMPARE(readBytes(folder.path("lang.ini")), after);
    QCOMPARE(readLanguageSetting(folder.path("")), code);
}

void LangSetting::failuresGiveEnglishAndStayQuiet() {
    TempFolder folder;
    // A folder that does not exist: nothing can be created.
    const auto missing = folder.path("missing");
    QCOMPARE(readLanguageSetting(missing), 'e');
    storeLanguageSetting(missing, 'f');
    QVERIFY(!std::filesystem::exists(missing));

    // "lang.ini" that is a folder can be neither read nor written.
    const auto odd = folder.path("odd");
    std::filesystem::create_directories(odd / "lang.ini");
    QCOMPARE(readLanguageSetting(odd), 'e');
    storeLanguageSetting(odd, 'f');
    QVERIFY(std::filesystem::is_directory(odd / "lang.ini"));
}

void LangSetting::unwritableFolderStillGivesAChoice() {
    TempFolder folder;
    const auto locked = folder.path("locked");
    std::filesystem::create_directory(locked);
    writeBytes(locked / "lang.ini", bytesOf("f"));
    const auto empty = folder.path("empty");
    std::filesystem::create_directory(empty);
    ReadOnlyFile readOnly(locked / "lang.ini");
    LockedFolder lockedFolder(locked);
    LockedFolder emptyFolder(empty);
    if (!readOnly.effective() || !lockedFolder.locked() || !emptyFolder.locked()) {
        QSKIP("this file system cannot make a file or a folder unwritable here");
    }

    // A file that may be read but not written still gives its choice.
    QCOMPARE(readLanguageSetting(locked), 'f');
    storeLanguageSetting(locked, 'e');
    QCOMPARE(readBytes(locked / "lang.ini"), bytesOf("f"));

    // No file and none can be created: English, and nothing appears.
    QCOMPARE(readLanguageSetting(empty), 'e');
    storeLanguageSetting(empty, 'r');
    QVERIFY(!std::filesystem::exists(empty / "lang.ini"));
}

QTEST_GUILESS_MAIN(LangSetting)
#include "lang_setting.moc"
