// Edit > Move point… as a user makes it: the dialog filled with the shortest text of each
// stored coordinate in the locale's format, so that OK with nothing edited writes
// nothing; the bytes a move leaves are those trovela-cli move writes for the same
// request; the point shown at its new index; Undo named and taking it back; texts that
// are no number keep the dialog open, and a distance too long is said.

#include "support/recording_feedback.h"
#include "support/window_fixtures.h"
#include "widgets/path_text.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <limits>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

// The link count is taken from links, so the record and its list cannot disagree; the cast to one
// byte holds up to 255 links. y and z come last and default to 0, so most points need only an x,
// and a test sets them after the links.
FixturePoint at(float x, std::int16_t np, std::vector<LinkRecord> links, float y = 0, float z = 0) {
    PointRecord record = point(x, y, z);
    record.np = np;
    record.linkCount2 = static_cast<std::uint8_t>(links.size());
    return {record, std::move(links)};
}

// The distance is stored as given and is not worked out from coordinates. The default 10 suits
// neighbours in fivePoints; a link that spans two steps there has to pass 20.
LinkRecord to(std::int16_t target, float distance = 10) {
    return {target, 1, distance};
}

/// Five points on a line 10 apart, joined both ways to their neighbours; point 0 also
/// to point 2.
Bytes fivePoints() {
    // Each point has its own N.P., 1 to 5, so a point that lands at another index shows in the
    // bytes as more than a changed coordinate. The x values ascend, which lets a test foresee the
    // index after a move.
    return buildFile({at(0, 1, {to(1), to(2, 20)}), at(10, 2, {to(0), to(2)}),
                      at(20, 3, {to(1), to(3), to(0, 20)}), at(30, 4, {to(2), to(4)}),
                      at(40, 5, {to(3)})});
}

/// The bytes trovela-cli leaves after arguments (the command, then its options) on a
/// file that holds bytes.
Bytes afterTheTool(const TempFolder& folder, const Bytes& bytes, QStringList arguments) {
    // The tool works on its own copy, cli.bin, so the file open in the window stays untouched. The
    // path goes in at index 1, right after the command: "move --point 1" becomes "move", the path,
    // "--point 1", and "--no-backup" at the end.
    const auto file = folder.write("cli.bin", bytes);
    arguments.insert(1, pathToQString(file));
    arguments << "--no-backup";
    QProcess process;
    process.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"), arguments);
    // A tool that does not finish within 60 seconds or exits with an error gives empty bytes. The
    // caller has to check for that, because QVERIFY cannot be used in a function that returns a
    // value.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << "trovela-cli failed:" << arguments << process.readAllStandardError();
        return {};
    }
    return readBytes(file);
}

/// The window, shown, with bytes open and the point with index shown.
struct Session {
    WindowFixture f;
    fs::path path;
    // The bytes as first written to path, kept to show that a refused or empty edit left the file
    // alone and that Undo restored it.
    Bytes original;
    RecordingFeedback feedback;

    explicit Session(const Bytes& bytes = fivePoints(), int index = 1) : original(bytes) {
        // This is a shared default, not one of the session's own, so it is set before the window
        // can write anything.
        defaultReplaceOptions().flush = false;
        path = f.files.write("check.bin", bytes);
        // Feedback is attached before the file is opened, so whatever opening it reports is
        // recorded too.
        f.window.setFeedback(&feedback);
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.open(path);
        // The browser counts from 1 and points from 0: the default index 1 becomes position 2.
        f.window.moveBrowserTo(index + 1);
    }
    QString shown() const { return f.get<QLabel>("Label8(0)")->text(); }
    // Reads the file from disk at each call, so comparisons see what was saved and not what the
    // window holds in memory.
    Bytes bytes() const { return readBytes(path); }
    // Looks the dialog up by name each time and gives null when there is none, which is how the
    // tests see that it has closed.
    QDialog* dialog() const { return f.window.findChild<QDialog*>("movePointDialog"); }
    /// Edit > Move point…, the dialog open.
    QDialog* openDialog() {
        // trigger() has to return while the dialog is still open, or the lookup after it would
        // come too late.
        f.get<QAction>("movePoint")->trigger();
        QDialog* open = dialog();
        if (!open || !open->isVisible()) {
            // Ends the whole test program, so callers can use the returned pointer without a null
            // check.
            qFatal("no move dialog");
        }
        return open;
    }
    // Needs an open dialog, since the result of dialog() is dereferenced unchecked; the same holds
    // for ok().
    QLineEdit* box(const char* name) { return child<QLineEdit>(*dialog(), name); }
    void ok() { QTest::mouseClick(child<QPushButton>(*dialog(), "movePointOk"), Qt::LeftButton); }
};

/// Replaces the whole text of box as typed keys do.
void retype(QLineEdit* box, const QString& text) {
    // The old text is deleted before typing, because an empty text sends no keys and would
    // otherwise leave the old one in place.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

} // namespace

class MovePointInTheWindow : public QObject {
    Q_OBJECT
  private slots:
    // The default locale belongs to the process. Resetting it after each row keeps a French or
    // Russian row from changing how later tests, which set no locale, read their numbers.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void theDialogShowsTheShortestTextOfEachStoredFloat_data();
    void theDialogShowsTheShortestTextOfEachStoredFloat();
    void movesAsTheToolDoesAndUndoTakesItBack_data();
    void movesAsTheToolDoesAndUndoTakesItBack();
    void textsThatAreNoFloatKeepTheDialogOpen();
    void aDistanceTooLongIsSaid();
};

void MovePointInTheWindow::theDialogShowsTheShortestTextOfEachStoredFloat_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::addColumn<QStringList>("texts");
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // A stored 0.1f is 0.10000000149... as a double, so the expected "0.1" shows that the text is
    // chosen for the float32 and not for its double value.
    QTest::newRow("C") << QLocale::c() << -2481.41f << 9.41f << 0.1f
                       << QStringList{"-2481.41", "9.41", "0.1"};
    QTest::newRow("French") << french << -2481.41f << 9.41f << 0.1f
                            << QStringList{"-2481,41", "9,41", "0,1"};
    // Eight and nine digits where fewer read back as a neighbouring float32.
    QTest::newRow("Russian, long ones") << russian << 16777216.f << 112.237564f << 3.40282347e38f
                                        << QStringList{"16777216", "112,237564", "3,4028235E+38"};
    QTest::newRow("tiny and whole")
        << QLocale::c() << 1e-7f << 12345.f << -0.5f << QStringList{"1e-07", "12345", "-0.5"};
}

void MovePointInTheWindow::theDialogShowsTheShortestTextOfEachStoredFloat() {
    QFETCH(QLocale, locale);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    QFETCH(QStringList, texts);
    // The locale is set before the session, so the window is created and its boxes are filled
    // under it.
    QLocale::setDefault(locale);
    // A link to itself whose stored distance is 7: a move, even to the same place,
    // would make it 0.
    Session s(buildFile({at(x, 1, {to(0, 7)}, y, z)}), 0);
    s.openDialog();
    QCOMPARE((QStringList{s.box("movePointX")->text(), s.box("movePointY")->text(),
                          s.box("movePointZ")->text()}),
             texts);
    // OK is pressed with the texts as filled in. If one read back as a neighbouring float32, this
    // would count as a move, and the link's 7 would become 0 in the file.
    s.ok();
    QTRY_VERIFY(!s.dialog());
    QCOMPARE(s.bytes(), s.original);
    // An edit that changes nothing must not leave a step to undo either.
    QVERIFY(!s.f.get<QAction>("undo")->isEnabled());
}

void MovePointInTheWindow::movesAsTheToolDoesAndUndoTakesItBack_data() {
    QTest::addColumn<char>("language");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("keepDistances");
    QTest::addColumn<QStringList>("cli");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QStringList>("texts"); ///< title, prompt, check box, Undo item
    // Without point 1 the others stand at x 0, 20, 30 and 40. The new x 35 falls between 30 and
    // 40, so the point gets index 3.
    QTest::newRow("English, X past point 3")
        << 'e' << QLocale::c() << "movePointX"
        << "35" << false << QStringList{"move", "--point", "1", "--to", "35,0,0"} << "3"
        << QStringList{"Move point", "New coordinates of point 1:", "Keep the links' distances",
                       "Undo Move of point 1"};
    // -5.5 lies before point 0 at x 0, so the moved point becomes index 0. The box takes the
    // locale's comma, while the tool's argument has a point.
    QTest::newRow("French, X to the front")
        << 'f' << QLocale(QLocale::French, QLocale::France) << "movePointX"
        << "-5,5" << false << QStringList{"move", "--point", "1", "--to", "-5.5,0,0"} << "0"
        << QStringList{"Déplacer le point",
                       "Nouvelles coordonnées du point 1 :", "Garder les distances des liens",
                       "Annuler le déplacement du point 1"};
    // Only Z changes, so x stays 10 and the index stays 1. The tool gets all three coordinates,
    // the unedited ones as stored.
    QTest::newRow("Russian, a new Z, distances kept")
        << 'r' << QLocale(QLocale::Russian, QLocale::Russia) << "movePointZ"
        << "2,25" << true
        << QStringList{"move", "--point", "1", "--to", "10,0,2.25", "--keep-distances"} << "1"
        << QStringList{"Переместить точку",
                       "Новые координаты точки 1:", "Сохранить расстояния связей",
                       "Отменить перемещение точки 1"};
}

void MovePointInTheWindow::movesAsTheToolDoesAndUndoTakesItBack() {
    QFETCH(char, language);
    QFETCH(QLocale, locale);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, keepDistances);
    QFETCH(QStringList, cli);
    QFETCH(QString, shownAfter);
    QFETCH(QStringList, texts);
    QLocale::setDefault(locale);
    Session s;
    // The language of the texts is chosen apart from the number locale, and before the dialog is
    // opened, so that its title and labels come up in that language.
    clickOption(s.f.window, languageOption(language));
    QDialog* dialog = s.openDialog();
    QCOMPARE(dialog->windowTitle(), texts[0]);
    QCOMPARE(child<QLabel>(*dialog, "movePointPrompt")->text(), texts[1]);
    auto* keep = child<QCheckBox>(*dialog, "movePointKeepDistances");
    QCOMPARE(keep->text(), texts[2]);
    retype(s.box(qPrintable(box)), typed);
    keep->setChecked(keepDistances);
    s.ok();
    QTRY_VERIFY(!s.dialog());

    // The tool starts from the original bytes, not from the file the window has just changed;
    // otherwise the point would be moved twice.
    const Bytes moved = afterTheTool(s.f.files, s.original, cli);
    QVERIFY(!moved.empty());
    QCOMPARE(s.bytes(), moved);
    QCOMPARE(s.shown(), shownAfter);
    QCOMPARE(s.f.get<QAction>("undo")->text(), texts[3]);
    // Undo is expected to rewrite the file at once, as the bytes are read straight after. It also
    // has to bring the point back on show at index 1, from 3 in the English row.
    s.f.get<QAction>("undo")->trigger();
    QCOMPARE(s.bytes(), s.original);
    QCOMPARE(s.shown(), QStringLiteral("1"));
    QVERIFY(s.feedback.events.empty());
}

void MovePointInTheWindow::textsThatAreNoFloatKeepTheDialogOpen() {
    Session s;
    s.openDialog();
    // "1e39" is a valid double but lies above the float32 limit of about 3.4e38, so it is refused
    // like letters or an empty box. All three texts are tried in one dialog, which has to survive
    // each OK.
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("1e39"), QString()}) {
        retype(s.box("movePointY"), text);
        s.ok();
        QVERIFY2(s.dialog() && s.dialog()->isVisible(), qPrintable(text));
        // The focus has to be in the box at fault, so that the user can correct it right away.
        QCOMPARE(s.dialog()->focusWidget(), s.box("movePointY"));
    }
    QTest::mouseClick(child<QPushButton>(*s.dialog(), "movePointCancel"), Qt::LeftButton);
    QTRY_VERIFY(!s.dialog());
    QCOMPARE(s.bytes(), s.original);
}

void MovePointInTheWindow::aDistanceTooLongIsSaid() {
    // Both -3e38 and 3e38 fit a float32, but they are 6e38 apart, beyond its limit of about
    // 3.4e38. So the coordinate itself is accepted, and the move fails on the distance of the link
    // from point 0.
    Session s(buildFile({at(-3e38f, 1, {to(1)}), at(0, 2, {})}), 1);
    s.openDialog();
    retype(s.box("movePointX"), QStringLiteral("3e38"));
    s.ok();
    // Unlike a text that is no number, this failure closes the dialog and is told in a message.
    QTRY_VERIFY(!s.dialog());
    QCOMPARE(s.feedback.messages().size(), std::size_t(1));
    QCOMPARE(s.feedback.messages()[0].caption, std::string("Move point"));
    QCOMPARE(s.feedback.messages()[0].body,
             std::string("The point was not moved: the distance from point 0 to point 1 would "
                         "not fit a float32."));
    QCOMPARE(s.bytes(), s.original);
}

QTEST_MAIN(MovePointInTheWindow)
#include "move_point.moc"
