// The editor as its program starts it: `trovela FILE` opens FILE as File > Open would,
// and an installed program keeps lang.ini in the user's configuration folder.

#include "window/main_window_start.h"
#include "widgets/path_text.h"
#include "support/message_boxes.h"
#include "support/read_only.h"
#include "support/window_fixtures.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

using namespace trovela;
using namespace trovela::test;

namespace {

// Starts the editor in two ways and checks the state it comes up in. The window tests call
// startEditor() in this process with a temporary program folder and an optional file, then read
// the widgets, the saved language and the message box. The others run the built program through
// QProcess and read its output and state. Each window test makes a UserConfigHome before
// startEditor(), so the settings folder is already the test's own when the editor starts. Qt Test
// runs the slots in declaration order, which the icon test depends on.
Bytes threePoints() {
    PointRecord first = point(1.5f, -2.25f, 8.0f);
    first.np = 42;
    return buildFile({{first, {{1, 1, 10.5f}, {2, 1, 20.25f}}}, {point(10), {}}, {point(20), {}}});
}

/// The place a desktop installs the editor: bin, and the desktop entry under share.
std::filesystem::path makeInstalledTree(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "share/applications");
    writeBytes(root / "share/applications/io.github.trovela.Trovela.desktop",
               bytesOf("[Desktop Entry]\n"));
    // Callers pass bin to startEditor() as the program folder, so share lies beside it, not inside
    // it.
    return root / "bin";
}

/// Points the user's configuration at a folder of the test for as long as it lives.
class UserConfigHome {
  public:
    // The old value is read in the initializer list, before the body overwrites the variable.
    UserConfigHome() : m_saved(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_home.root().string()));
    }
    // The body runs before the members are destroyed, so the variable stops naming the folder
    // before m_home goes.
    ~UserConfigHome() { qputenv("XDG_CONFIG_HOME", m_saved); }
    // A copy would put the old value back when it died, ending the redirection while the other
    // object still relied on it.
    UserConfigHome(const UserConfigHome&) = delete;
    UserConfigHome& operator=(const UserConfigHome&) = delete;
    std::filesystem::path path(const char* name) const { return m_home.path(name); }

  private:
    TempFolder m_home;
    QByteArray m_saved;
};

} // namespace

// Keep the icon test first among the tests: any window shown earlier in this process would take
// the first paint it waits for.
class EditorStartTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void windowsGetTheIconOnceTheFirstHasPainted();
    void fileOnTheCommandLineShowsItsPointZero();
    void relativePathIsOpenedAsItsFullPath();
    void fileThatCannotBeOpenedStartsWithNoDocument_data();
    void fileThatCannotBeOpenedStartsWithNoDocument();
    void installedEditorKeepsLangIniInTheUserFolder();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void programSaysWhyItsFileWasNotOpened();
};

void EditorStartTest::initTestCase() {
    // Runs once ahead of all tests, so each window here is made after this call.
    identifyEditor();
}

// The first window shown in this process: the icon is given after its first paint.
void EditorStartTest::windowsGetTheIconOnceTheFirstHasPainted() {
    TempFolder program;
    UserConfigHome config;
    const auto window = startEditor(program.root(), std::nullopt);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QList<QSize> sizes{{16, 16}, {22, 22}, {24, 24},   {32, 32},
                             {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    // The icon arrives some time after the paint, so this polls instead of comparing once.
    // Comparing whole lists also fails on an extra size or another order.
    QTRY_COMPARE(window->windowIcon().availableSizes(), sizes);
    // An icon can list a size and still give no picture for it, so one is rendered.
    QVERIFY(!window->windowIcon().pixmap(32, 32).toImage().isNull());
    // Every later window shows it too.
    const QWidget other;
    // A widget without an icon of its own reports the application's, so this passes when the icon
    // was set for the whole application and not just for the first window.
    QCOMPARE(other.windowIcon().availableSizes(), sizes);
}

void EditorStartTest::fileOnTheCommandLineShowsItsPointZero() {
    TempFolder program;
    TempFolder files;
    UserConfigHome config;
    const auto file = files.write("check.bin", threePoints());
    const auto window = startEditor(program.root(), file);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QVERIFY(window->editor().hasDocument());
    QCOMPARE(child<QLabel>(*window, "Label1(0)")->text(), QStringLiteral("3"));
    QCOMPARE(child<QLabel>(*window, "Label8(0)")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(*window, "Text2(0)")->text(), QStringLiteral("1.5"));
    QCOMPARE(child<QLineEdit>(*window, "Text1(0)")->text(), QStringLiteral("42"));
    // Point 0 has the links {1, 1, 10.5} and {2, 1, 20.25}; button 1 shows the first number of the
    // second.
    QCOMPARE(child<QPushButton>(*window, "Command5(1)")->text(), QStringLiteral("2"));
    auto* browser = child<QScrollBar>(*window, "VScroll1");
    QVERIFY(browser->isEnabled());
    // The bar counts from 1 while Label8(0) counts from 0: point 0 sits at value 1, and three
    // points give a maximum of 3.
    QCOMPARE(browser->value(), 1);
    QCOMPARE(browser->maximum(), 3);
    QCOMPARE(child<QLabel>(*window, "Label9")->text(), QString::fromStdString(file.string()));
    // A build folder keeps lang.ini beside the program, as before.
    QCOMPARE(readBytes(program.path("lang.ini")), bytesOf("e"));
    // The setting must go to one place: with lang.ini written beside the program, nothing may
    // appear in the user's folder.
    QVERIFY(!std::filesystem::exists(config.path("trovela")));

    // The file counts as the open dialog's last choice.
    std::vector<std::filesystem::path> offered;
    // Stands in for the dialog: it records the path it is offered and returns none, as a cancelled
    // choice would.
    window->setCheckBinChooser([&](const std::filesystem::path& last) {
        offered.push_back(last);
        return std::optional<std::filesystem::path>();
    });
    child<QAction>(*window, "open1")->trigger();
    // A list of exactly one path also proves that the chooser was asked once.
    QCOMPARE(offered, std::vector<std::filesystem::path>{file});
}

void EditorStartTest::relativePathIsOpenedAsItsFullPath() {
    TempFolder program;
    TempFolder files;
    UserConfigHome config;
    const auto file = files.write("check.bin", threePoints());
    const QString before = QDir::currentPath();
    // The current folder is the file's own just while the editor starts. It is put back before the
    // checks, so a path kept as "check.bin" would no longer lead to the file.
    QVERIFY(QDir::setCurrent(QString::fromStdString(files.root().string())));
    const auto window = startEditor(program.root(), std::filesystem::path("check.bin"));
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(window->editor().documentPath(), file);
    QCOMPARE(child<QLabel>(*window, "Label9")->text(), QString::fromStdString(file.string()));
    // Later actions read the same file whatever the current folder is now.
    child<QLineEdit>(*window, "Text5")->setText(QStringLiteral("2"));
    QTest::mouseClick(child<QPushButton>(*window, "Command1"), Qt::LeftButton);
    // Point 2 was built as point(20), so its X shows that the record was read after the folder had
    // changed back.
    QCOMPARE(child<QLineEdit>(*window, "Text2(0)")->text(), QStringLiteral("20"));
}

void EditorStartTest::fileThatCannotBeOpenedStartsWithNoDocument_data() {
    // The kind selects what the test puts at the path; the reason is the exact text expected from
    // whyNotOpened().
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // No branch of the test handles this kind, so nothing is created at the path.
    QTest::newRow("missing") << "missing" << "no such file";
    QTest::newRow("a folder") << "folder" << "is a folder, not a file";
    QTest::newRow("shorter than the header") << "short" << "is shorter than a check.bin header";
    QTest::newRow("no points") << "empty" << "its header counts 0 points, not 1 to 32767";
}

void EditorStartTest::fileThatCannotBeOpenedStartsWithNoDocument() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempFolder program;
    TempFolder files;
    UserConfigHome config;
    const auto file = files.path("check.bin");
    if (kind == QLatin1String("folder")) {
        std::filesystem::create_directory(file);
    } else if (kind == QLatin1String("short")) {
        writeBytes(file, Bytes{0xDF, 0xCE, 0xAB});
    } else if (kind == QLatin1String("empty")) {
        // Eight bytes get past the length check that three bytes fail, so the refusal comes from
        // the count of 0.
        writeBytes(file, Bytes{0xDF, 0xCE, 0xAB, 0x01, 0, 0, 0, 0});
    }
    // A refused file still yields a window; the checks below show it with its point boxes blank
    // and its controls disabled.
    const auto window = startEditor(program.root(), file);
    QVERIFY(!window->editor().hasDocument());
    QVERIFY(!child<QScrollBar>(*window, "VScroll1")->isEnabled());
    // A header that counts no point still shows its count.
    QCOMPARE(child<QLabel>(*window, "Label1(0)")->text(),
             kind == QLatin1String("empty") ? QStringLiteral("0") : QString());
    QVERIFY(child<QLabel>(*window, "Label8(0)")->text().isEmpty());
    QVERIFY(child<QLabel>(*window, "Label9")->text().isEmpty());
    QVERIFY(child<QLineEdit>(*window, "Text2(0)")->text().isEmpty());
    QVERIFY(!child<QPushButton>(*window, "Command5(0)")->isEnabled());
    // What the program says on its standard error, and in a box.
    QCOMPARE(QString::fromStdString(whyNotOpened(file)), reason);
    // Has to exist before tellNotOpened() raises the box, since seen() is read as soon as that
    // call returns.
    const MessageBoxCloser closer;
    tellNotOpened(*window, file, whyNotOpened(file));
    // A failed QCOMPARE leaves the test function, so seen()[0] is not reached when no box
    // appeared.
    QCOMPARE(closer.seen().size(), std::size_t(1));
    QCOMPARE(closer.seen()[0].caption, QStringLiteral("Open"));
    QCOMPARE(closer.seen()[0].text,
             QStringLiteral("The file was not opened: %1: %2.").arg(pathToQString(file), reason));
}

// As a packaged editor runs for a user: its bin folder takes no file.
void EditorStartTest::installedEditorKeepsLangIniInTheUserFolder() {
    TempFolder prefix;
    UserConfigHome config;
    const auto bin = makeInstalledTree(prefix.root());
    // Locked after the tree is filled, because the desktop entry and bin must be created first.
    // Being declared after prefix, it is also destroyed before it.
    LockedFolder lockedBin(bin);
    // Where the lock does not take, the editor could still write into bin, and the test would
    // prove nothing about the user's folder.
    if (!lockedBin.locked()) {
        QSKIP("this file system cannot make a folder unwritable here");
    }
    const auto userSetting = config.path("trovela") / "lang.ini";
    {
        // The block destroys this window before the next start, so the two editors do not overlap.
        const auto window = startEditor(bin, std::nullopt);
        // Starting is enough to write the file: "e" is there before any option is clicked.
        QCOMPARE(readBytes(userSetting), bytesOf("e"));
        clickOption(*window, QStringLiteral("Option10"));
        // The choice is on disk while the window is still open, not just once it closes.
        QCOMPARE(readBytes(userSetting), bytesOf("f"));
    }
    // The next start reads it from there.
    const auto window = startEditor(bin, std::nullopt);
    QCOMPARE(window->editor().languageCode(), 'f');
    QVERIFY(child<QRadioButton>(*window, "Option10")->isChecked());
    QVERIFY(!std::filesystem::exists(bin / "lang.ini"));
}

namespace {

// The macro is a string literal joined at compile time, so the tests run the program of the build
// tree they were compiled for.
const QString program = QStringLiteral(TROVELA_BINARY_DIR "/app/trovela");

} // namespace

void EditorStartTest::helpAndVersionNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--version") << QStringList{"--version"} << "trovela " TROVELA_VERSION;
    QTest::newRow("--help") << QStringList{"--help"} << "usage: trovela [FILE]";
    QTest::newRow("-h") << QStringList{"-h"} << "usage: trovela [FILE]";
    // The option wins over the file name before it: the test creates no check.bin, yet expects
    // exit code 0 and an empty standard error.
    QTest::newRow("--version after a file") << QStringList{"check.bin", "--version"}
                                            << "trovela " TROVELA_VERSION;
}

// A platform that does not exist: a program that made a window would stop on it.
void EditorStartTest::helpAndVersionNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "no-such-platform");
    // With these two gone as well, the child inherits no display to connect to.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(30000), qPrintable(process.errorString()));
    // Checked before the exit code, which means something only after a normal exit; an abort over
    // the missing platform would be a crash exit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Just the first line is compared, so the rest of the help text can change freely.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).section('\n', 0, 0), firstLine);
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

void EditorStartTest::programSaysWhyItsFileWasNotOpened() {
    TempFolder files;
    const auto missing = QString::fromStdString(files.path("nosuch.bin").string());
    QProcess process;
    process.start(program, {missing});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    // The window stays open without a document: read what it said, then end it.
    const QByteArray expected = "trovela: " + missing.toUtf8() + ": no such file\n";
    QByteArray said;
    // The message may arrive in pieces, and each read drains what it returns, so the pieces are
    // gathered across the polls. Using contains() allows for other output around it.
    QTRY_VERIFY_WITH_TIMEOUT((said += process.readAllStandardError()).contains(expected), 30000);
    QCOMPARE(process.state(), QProcess::Running);
    // Nobody closes the window, so the program has to be killed. Waiting afterwards keeps the
    // QProcess from being destroyed while its child still runs.
    process.kill();
    process.waitForFinished();
}

// Supplies main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(EditorStartTest)
#include "editor_start.moc"
