/*
 * Checks how the interface language is kept as the first byte of a file named lang.ini: r, e or f,
 * with anything else read as English. The free functions read and store that byte in a given
 * folder, while LanguageSetting::forProgram first picks the folder, beside the program or in the
 * user's configuration folder, and then reads and stores there. Reading may create the file but
 * does not change its bytes; storing replaces the first byte and keeps the rest. Failures are
 * silent, so the tests look at the files afterwards as well as at the returned letter.
 */
#include "lang/lang_setting.h"

#include "support/fixtures.h"
#include "support/read_only.h"

#include <QTest>
#include <optional>

using namespace trovela;
using namespace trovela::test;

// Lets a data column tell a missing file (no value) from an empty one (a value of no bytes).
Q_DECLARE_METATYPE(std::optional<trovela::test::Bytes>)

namespace {

/// An installed tree under root: the program's bin folder and the desktop entry that
/// the install puts beside it, in share.
std::filesystem::path makeInstalledTree(const std::filesystem::path& root) {
    // Returns the bin folder, which is what the functions under test take as the program's folder.
    const auto bin = root / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(root / "share/applications");
    // This entry, found from bin by way of the folder above it, is what sets an installed tree
    // apart from a build folder in these tests.
    writeBytes(root / "share/applications/io.github.trovela.Trovela.desktop",
               bytesOf("[Desktop Entry]\n"));
    return bin;
}

} // namespace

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
    void programPlacesItsSetting_data();
    void programPlacesItsSetting();
    void installedProgramKeepsItInTheUserFolder();
    void installedProgramWithoutAUserFolderKeepsNone();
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
    // The letters count only in lower case: an R is not Russian, and start-up replaces it with e.
    QTest::newRow("upper R") << std::optional(bytesOf("R")) << 'e' << bytesOf("e");
    QTest::newRow("upper E") << std::optional(bytesOf("E")) << 'e' << bytesOf("e");
    // An unknown first byte gives English, and storing that replaces just this byte: 00 'r'
    // becomes "er". The r in second place is not looked at.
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
    // An empty name gives the temporary folder itself, the folder in which lang.ini is expected.
    const auto folderPath = folder.path("");
    if (initial) {
        folder.write("lang.ini", *initial);
    }
    // The letter that was read is what gets stored, so a valid file comes out unchanged and an
    // invalid first byte is put right.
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

    // R is not a valid letter, so the result is English, but reading alone must not correct the
    // file; only storing does.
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
    // Five bytes stay five: only the f turns into e, and the file is not cut to the new letter.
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
    // Reading back shows that the byte was written where the reader looks for it.
    QCOMPARE(readLanguageSetting(folder.path("")), code);
}

void LangSetting::failuresGiveEnglishAndStayQuiet() {
    TempFolder folder;
    // A folder that does not exist: nothing can be created.
    const auto missing = folder.path("missing");
    QCOMPARE(readLanguageSetting(missing), 'e');
    // Storing does not create the missing folder, which the next check confirms. Compare the
    // user's folder of an installed program, which is created when needed.
    storeLanguageSetting(missing, 'f');
    QVERIFY(!std::filesystem::exists(missing));

    // "lang.ini" that is a folder can be neither read nor written.
    const auto odd = folder.path("odd");
    // A folder with the file's name makes opening it fail even where permissions would allow it.
    // It must still be a folder afterwards, neither removed nor replaced.
    std::filesystem::create_directories(odd / "lang.ini");
    QCOMPARE(readLanguageSetting(odd), 'e');
    storeLanguageSetting(odd, 'f');
    QVERIFY(std::filesystem::is_directory(odd / "lang.ini"));
}

void LangSetting::unwritableFolderStillGivesAChoice() {
    TempFolder folder;
    const auto locked = folder.path("locked");
    std::filesystem::create_directory(locked);
    // Written before the locks below are set, since nothing can be written here after that.
    writeBytes(locked / "lang.ini", bytesOf("f"));
    const auto empty = folder.path("empty");
    std::filesystem::create_directory(empty);
    // The file and its folder are both locked, so the setting can be neither written in place nor
    // replaced by a new file. The guards are declared after the temporary folder and so are
    // destroyed before it.
    ReadOnlyFile readOnly(locked / "lang.ini");
    LockedFolder lockedFolder(locked);
    LockedFolder emptyFolder(empty);
    // Permissions do not bind every user, root on Unix for one. Where a lock has no effect, the
    // checks below would not test what they are meant to.
    if (!readOnly.effective() || !lockedFolder.locked() || !emptyFolder.locked()) {
        QSKIP("this file system cannot make a file or a folder unwritable here");
    }

    // A file that may be read but not written still gives its choice.
    QCOMPARE(readLanguageSetting(locked), 'f');
    // The store fails without a sign to the caller; the file keeps its f.
    storeLanguageSetting(locked, 'e');
    QCOMPARE(readBytes(locked / "lang.ini"), bytesOf("f"));

    // No file and none can be created: English, and nothing appears.
    QCOMPARE(readLanguageSetting(empty), 'e');
    storeLanguageSetting(empty, 'r');
    QVERIFY(!std::filesystem::exists(empty / "lang.ini"));
}

void LangSetting::programPlacesItsSetting_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("besideAlready");
    QTest::addColumn<bool>("inUserFolder");
    // Only an installed program without a lang.ini beside it uses the user's folder; in the other
    // three cases the file stays beside the program.
    QTest::newRow("build folder") << false << false << false;
    QTest::newRow("build folder with lang.ini") << false << true << false;
    QTest::newRow("installed") << true << false << true;
    // An earlier choice beside an installed program is still the one in force.
    QTest::newRow("installed with lang.ini beside") << true << true << false;
}

void LangSetting::programPlacesItsSetting() {
    QFETCH(bool, installed);
    QFETCH(bool, besideAlready);
    QFETCH(bool, inUserFolder);
    TempFolder folder;
    auto program = folder.path("bin");
    if (installed) {
        program = makeInstalledTree(folder.root());
    } else {
        std::filesystem::create_directory(program);
    }
    QCOMPARE(isInstalledProgramFolder(program), installed);
    if (besideAlready) {
        // Has to be there before forProgram is called, because the file's presence decides which
        // folder is picked.
        writeBytes(program / "lang.ini", bytesOf("f"));
    }
    // The test creates neither config nor trovela in it, so in the installed case the setting has
    // to make both.
    const auto user = folder.path("config") / "trovela";

    const auto setting = LanguageSetting::forProgram(program, user);
    QCOMPARE(setting.folder(), inUserFolder ? user : program);
    QCOMPARE(setting.read(), besideAlready ? 'f' : 'e');
    setting.store('r');
    const auto used = inUserFolder ? user : program;
    const auto unused = inUserFolder ? program : user;
    QCOMPARE(readBytes(used / "lang.ini"), bytesOf("r"));
    // The letter must end up in one place only. A second file beside the program would win at the
    // next start.
    QVERIFY(!std::filesystem::exists(unused / "lang.ini"));
    // The next start reads where this one stored.
    QCOMPARE(LanguageSetting::forProgram(program, user).read(), 'r');
}

// As a user runs a packaged program: its bin folder takes no file, and the user's
// configuration folder does not exist yet.
void LangSetting::installedProgramKeepsItInTheUserFolder() {
    TempFolder folder;
    const auto program = makeInstalledTree(folder.root());
    // None of these three folders exists yet.
    const auto user = folder.path("home") / ".config" / "trovela";
    LockedFolder lockedBin(program);
    if (!lockedBin.locked()) {
        QSKIP("this file system cannot make a folder unwritable here");
    }
    const auto setting = LanguageSetting::forProgram(program, user);
    QCOMPARE(setting.read(), 'e');
    // The first read has already created the folders and an empty lang.ini, though no letter is in
    // it until one is stored.
    QCOMPARE(readBytes(user / "lang.ini"), Bytes{});
    setting.store('f');
    QCOMPARE(readBytes(user / "lang.ini"), bytesOf("f"));
    QCOMPARE(LanguageSetting::forProgram(program, user).read(), 'f');
    QVERIFY(!std::filesystem::exists(program / "lang.ini"));
}

void LangSetting::installedProgramWithoutAUserFolderKeepsNone() {
    TempFolder folder;
    const auto program = makeInstalledTree(folder.root());
    // An empty path says that there is no user folder to use.
    const auto setting = LanguageSetting::forProgram(program, {});
    QVERIFY(setting.folder().empty());
    QCOMPARE(setting.read(), 'e');
    // With no folder there is nowhere to keep the letter, so the r is dropped and the next read
    // gives English again.
    setting.store('r');
    QCOMPARE(setting.read(), 'e');
    QVERIFY(!std::filesystem::exists(program / "lang.ini"));
    // An empty folder joined with the file's name would be the relative path lang.ini, a file in
    // the working directory. This makes sure that none appears there.
    QVERIFY(!std::filesystem::exists("lang.ini"));
}

// Only files are tested here, so a core application without a GUI is enough and the tests run
// without a display.
QTEST_GUILESS_MAIN(LangSetting)
#include "lang_setting.moc"
