// The interface languages in the window: the stored choice at start-up, the texts each
// language puts on the controls, lang.ini after a choice, the file dialog's title, and
// the About window's texts and life.

#include "support/message_boxes.h"
#include "support/window_fixtures.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace trovela;
using namespace trovela::test;

// The tests switch language through the radio buttons Option8 (English), Option9 (Russian) and
// Option10 (French), then look at three places the choice reaches: the texts of the controls, byte
// 0 of lang.ini in the program folder, and the windows opened afterwards. Tests that need a
// prepared lang.ini or the real file dialog build a MainWindow on their own TempFolder; the others
// use WindowFixture. Windows that block in their own event loop are answered by timers or closers
// set up before the trigger. The macro lets QtTest carry an optional file content as a data
// column.
Q_DECLARE_METATYPE(std::optional<trovela::test::Bytes>)

namespace {

// Only looks for the About window; the opr action is what opens it. Returns null when none is
// visible, so a window that is closed but not yet deleted does not count.
QWidget* openAbout() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmAbout") && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// about must not be null, so callers check openAbout()'s result first.
QString aboutLabel(QWidget* about, const char* name) {
    return child<QLabel>(*about, name)->text();
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT
  private slots:
    void startUpAppliesTheStoredChoice_data();
    void startUpAppliesTheStoredChoice();
    void textsReachTheirControls_data();
    void textsReachTheirControls();
    void russianPutsBackTheDesignTooltips();
    void typeListIsRenamedInPlace();
    void choosingStoresByteZeroOnly();
    void openDialogTitleFollowsTheLanguage();
    void openDialogSpeaksTheLanguage();
    void aboutKeepsTheTextsOfItsOpening();
    void aboutOutlivesTheMainWindow();
};

// initial is the content of lang.ini before start-up, with no value meaning no file; after is what
// the file must hold once the window is built. A missing file and an unknown letter both end as
// English with "e" stored. The match is case-sensitive, so "F" is not French. In the last row only
// the first byte selects the language, and the bytes behind it, a zero among them, survive.
void LanguageTest::startUpAppliesTheStoredChoice_data() {
    QTest::addColumn<std::optional<Bytes>>("initial");
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("command3");
    QTest::addColumn<Bytes>("after");
    QTest::newRow("missing") << std::optional<Bytes>() << 'e' << "Find point" << bytesOf("e");
    QTest::newRow("r") << std::optional(bytesOf("r")) << 'r' << "Найти точку" << bytesOf("r");
    QTest::newRow("upper F") << std::optional(bytesOf("F")) << 'e' << "Find point" << bytesOf("e");
    const Bytes tail{'f', 0x00, 'x', '\n'};
    QTest::newRow("f and more") << std::optional(tail) << 'f' << "Chercher un NdP" << tail;
}

void LanguageTest::startUpAppliesTheStoredChoice() {
    QFETCH(std::optional<Bytes>, initial);
    QFETCH(char, code);
    QFETCH(QString, command3);
    QFETCH(Bytes, after);
    TempFolder programFolder;
    if (initial) {
        // The file has to be in place before the MainWindow is built, since the checks that follow
        // expect the language to be applied by then.
        programFolder.write("lang.ini", *initial);
    }
    MainWindow window(programFolder.root());
    QCOMPARE(window.editor().languageCode(), code);
    QCOMPARE(child<QPushButton>(window, "Command3")->text(), command3);
    // Checks all three buttons, so that the stored language's option is on and the other two are
    // off.
    for (const char* option : {"Option8", "Option9", "Option10"}) {
        QCOMPARE(child<QRadioButton>(window, option)->isChecked(),
                 QByteArray(option) == languageOption(code));
    }
    QCOMPARE(readBytes(programFolder.path("lang.ini")), after);
}

void LanguageTest::textsReachTheirControls_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QStringList>("expected");
    // Label2, Frame11, Option2, menu file, opr, Command2 tooltip, Combo1 items 0 and 5.
    QTest::newRow("r") << 'r' << QStringList{"Всего точек",      "Тип точки",
                                             "Промежуточная",    "Файл",
                                             "О программе...",   "Добавить точку",
                                             "Пешеходная точка", "Пути метро, трамваев, самолётов"};
    QTest::newRow("e") << 'e' << QStringList{"Sum of points",    "Type of point",
                                             "Middle",           "File",
                                             "About...",         "Add point",
                                             "Pedestrian point", "Ways of metro, trams, airplanes"};
    // The texts are compared character for character, so the leading spaces and the Cyrillic
    // letter in two of these strings are part of what is expected.
    QTest::newRow("f") << 'f' << QStringList{"Nombre total",    "Type de parcours",
                                             " Milieu(s)",      "Fichier",
                                             " A propos de...", "Insйrer le parcours!",
                                             "Parcours pieton", "Parcours d'avion, tram, mйtro"};
}

void LanguageTest::textsReachTheirControls() {
    QFETCH(char, code);
    QFETCH(QStringList, expected);
    WindowFixture f;
    // Start from another language, so that every text has to change.
    clickOption(f.window, code == 'f' ? "Option9" : "Option10");
    clickOption(f.window, languageOption(code));
    QCOMPARE(f.window.editor().languageCode(), code);
    auto* types = f.get<QComboBox>("Combo1");
    // The order must match the columns listed in textsReachTheirControls_data(), as the two lists
    // are compared position by position.
    const QStringList actual{f.get<QLabel>("Label2")->text(),
                             f.get<QGroupBox>("Frame11")->title(),
                             f.get<QRadioButton>("Option2")->text(),
                             f.get<QMenu>("file")->title(),
                             f.get<QAction>("opr")->text(),
                             f.get<QPushButton>("Command2")->toolTip(),
                             types->itemText(0),
                             types->itemText(5)};
    QCOMPARE(actual, expected);
    // Still 13 after two switches: the entries are replaced, not added again.
    QCOMPARE(types->count(), 13);
    // Controls outside the table read the same in every language.
    QCOMPARE(f.get<QRadioButton>("Option7")->text(), QString("Н.Т."));
    QCOMPARE(f.get<QLabel>("Label3")->text(), QString("X"));
    QCOMPARE(f.get<QRadioButton>("Option9")->text(), QString("RUS"));
    QCOMPARE(f.get<QLineEdit>("Text14")->toolTip(), QString("Поиск координат +/- заданное число"));
    QCOMPARE(f.get<QAction>("zzzzz")->text(), QString("____________"));
    // The file holds the one letter and nothing more, although two choices were stored one after
    // the other.
    QCOMPARE(readBytes(f.programFolder.path("lang.ini")), Bytes{static_cast<std::uint8_t>(code)});
}

// The window starts in English, which has its own tooltips for these buttons. Choosing Russian
// must replace them with the Russian ones and not leave the English behind.
void LanguageTest::russianPutsBackTheDesignTooltips() {
    WindowFixture f;
    QCOMPARE(f.get<QPushButton>("Command9")->toolTip(), QString("Save"));
    QCOMPARE(f.get<QPushButton>("Command6")->toolTip(), QString("Find point"));
    clickOption(f.window, "Option9");
    QCOMPARE(f.get<QPushButton>("Command9")->toolTip(), QString("Сохранить значение Y"));
    QCOMPARE(f.get<QPushButton>("Command7")->toolTip(), QString("Сохранить значение Н.Т."));
    QCOMPARE(f.get<QPushButton>("Command6")->toolTip(), QString("Найти точку"));
    QCOMPARE(f.get<QPushButton>("Command6")->text(), QString("Найти"));
}

void LanguageTest::typeListIsRenamedInPlace() {
    WindowFixture f;
    auto* types = f.get<QComboBox>("Combo1");
    // Nothing is selected at first, so index 3 is set by hand to give the switch a selection to
    // preserve.
    QCOMPARE(types->currentIndex(), -1);
    types->setCurrentIndex(3);
    clickOption(f.window, "Option10");
    QCOMPARE(types->count(), 13);
    // Clearing and refilling the list would lose the selection. The index must stay at 3 while the
    // text under it changes to French.
    QCOMPARE(types->currentIndex(), 3);
    QCOMPARE(types->currentText(), QString("Parcours cote droit"));
    QCOMPARE(types->itemText(6), QString("0410"));
    QCOMPARE(types->itemText(12), QString("Parcours de mission..."));
}

void LanguageTest::choosingStoresByteZeroOnly() {
    TempFolder programFolder;
    // The bytes after the letter are not text, 0xFF among them, so a save that rewrote the file as
    // a string or cut it to one byte would show.
    const Bytes stored{'e', 0x01, 0x02, 0xFF};
    programFolder.write("lang.ini", stored);
    MainWindow window(programFolder.root());
    clickOption(window, "Option10");
    QCOMPARE(readBytes(programFolder.path("lang.ini")), (Bytes{'f', 0x01, 0x02, 0xFF}));
    child<QRadioButton>(window, "Option8")->click();
    // Going back to English restores byte 0, so the file must again equal the stored content in
    // full.
    QCOMPARE(readBytes(programFolder.path("lang.ini")), stored);
}

// The real dialog, closed by the test: its title is chosen when it opens.
void LanguageTest::openDialogTitleFollowsTheLanguage() {
    TempFolder programFolder;
    MainWindow window(programFolder.root());
    QStringList titles;
    // Start-up without lang.ini gives English, so beginning with French makes each of the three
    // clicks a real change.
    for (const char* option : {"Option10", "Option9", "Option8"}) {
        child<QRadioButton>(window, option)->click();
        // Must be alive before the trigger, which does not return until the dialog is closed. A
        // new closer for each language keeps seen() at one entry, so index 0 is the current title.
        MessageBoxCloser closer(MessageBoxCloser::RejectEveryModal);
        child<QAction>(window, "open1")->trigger();
        QCOMPARE(closer.seen().size(), std::size_t(1));
        titles << closer.seen()[0].caption;
    }
    QCOMPARE(titles,
             (QStringList{"Ouvrir un check.bin", "Загрузить файл check.bin", "Open check.bin"}));
    // Three rejected dialogs must leave the editor without a document.
    QVERIFY(!window.editor().hasDocument());
}

void LanguageTest::openDialogSpeaksTheLanguage() {
    // The dialog's own button texts come from Qt's catalogues and not from the program, so without
    // them there is nothing to compare and the test is skipped.
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_ru.qm", "qtbase_fr.qm"}) {
        if (!QFile::exists(translations + '/' + catalogue)) {
            QSKIP(qPrintable(QStringLiteral("Qt's translations are not installed (no %1 in %2; "
                                            "Debian's package qt6-translations-l10n)")
                                 .arg(QLatin1String(catalogue), translations)));
        }
    }
    TempFolder programFolder;
    MainWindow window(programFolder.root());
    // The Cancel button of the open dialog, through each language and back to English.
    QStringList cancels;
    // Index 0 is Russian, 1 English, 2 French, 3 Russian, 4 English. Visiting Russian and English
    // twice shows whether an earlier translation lingers after a switch.
    for (const char* option : {"Option9", "Option8", "Option10", "Option9", "Option8"}) {
        child<QRadioButton>(window, option)->click();
        QString cancel;
        QTimer answer;
        int ticks = 0;
        // Runs inside the dialog's own event loop, while trigger() below is still waiting. Until a
        // file dialog is the active modal widget it just returns and tries again at the next tick.
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (buttons && buttons->button(QDialogButtonBox::Cancel)) {
                cancel = buttons->button(QDialogButtonBox::Cancel)->text();
            }
            // Closes the dialog as soon as the caption is read. If no Cancel button turns up, it
            // gives up after 100 ticks of 20 ms, about two seconds; cancel then stays empty and
            // the checks below fail instead of the test hanging.
            if (!cancel.isEmpty() || ++ticks > 100) {
                dialog->reject();
            }
        });
        // Started before the trigger, because the lines after it run only once the dialog has
        // closed.
        answer.start(20);
        child<QAction>(window, "open1")->trigger();
        // Drops the mnemonic marker, so "&Cancel" and "Cancel" compare equal.
        cancels << cancel.remove('&');
    }
    QCOMPARE(cancels.size(), 5);
    QCOMPARE(cancels[1], QStringLiteral("Cancel"));
    QCOMPARE(cancels[4], QStringLiteral("Cancel"));
    // The Russian and French positions. The empty check matters because a caption that was never
    // read would also differ from "Cancel".
    for (int russianOrFrench : {0, 2, 3}) {
        QVERIFY2(!cancels[russianOrFrench].isEmpty() && cancels[russianOrFrench] != "Cancel",
                 qPrintable(cancels.join(", ")));
    }
    QVERIFY(cancels[0] != cancels[2]);
    // Russian after French gives the same text as the first time, so the French catalogue no
    // longer has a say.
    QCOMPARE(cancels[3], cancels[0]);
}

void LanguageTest::aboutKeepsTheTextsOfItsOpening() {
    WindowFixture f;
    clickOption(f.window, "Option10");
    auto* opr = f.get<QAction>("opr");
    opr->trigger();
    // A QPointer turns null when the window is destroyed, which is how the test tells deletion
    // from mere hiding.
    QPointer<QWidget> about = openAbout();
    QVERIFY(about);
    // Being non-modal is what allows the language to be switched while the window is open.
    QVERIFY(!about->isModal());
    QCOMPARE(about->windowTitle(), QString("A propos de Trovela"));
    QCOMPARE(aboutLabel(about, "lblVersion"), QString("Version 1.3"));
    QCOMPARE(aboutLabel(about, "op"), QString("Trovela - Editeur de fichier check.bin de MAFIA."));

    // A switch while it is open leaves it as it is, and opening it again only raises it.
    clickOption(f.window, "Option9");
    opr->trigger();
    // The same object as before: a second trigger must not create another window while one is
    // open.
    QCOMPARE(openAbout(), about.data());
    QCOMPARE(about->windowTitle(), QString("A propos de Trovela"));

    QTest::keyClick(about, Qt::Key_Escape);
    // Destruction may come only after the event loop has run again, so this retries instead of
    // checking at once.
    QTRY_VERIFY(about.isNull());
    opr->trigger();
    about = openAbout();
    QVERIFY(about);
    // A window opened anew takes the language current at that moment, Russian, chosen while the
    // French one was still up.
    QCOMPARE(about->windowTitle(), QString("О программе Trovela"));
    QCOMPARE(aboutLabel(about, "lblVersion"), QString("Версия 1.3"));
    QCOMPARE(aboutLabel(about, "lblTitle"), QString("Trovela"));
    QTest::keyClick(about, Qt::Key_Return);
    QTRY_VERIFY(about.isNull());
}

// The program ends with its last window: the main window's closing leaves About open,
// and the application's loop ends once About closes too.
void LanguageTest::aboutOutlivesTheMainWindow() {
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.get<QAction>("opr")->trigger();
    QPointer<QWidget> about = openAbout();
    QVERIFY(about);

    // Watches from before the main window closes, so a signal that came too early would be
    // counted.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    bool aboutStayed = false;
    // Stays -1 if the inner timer never runs, which keeps that case apart from the 0 expected
    // below.
    qsizetype closedBeforeAbout = -1;
    // Queued now but run only once exec() below processes events, so the main window closes inside
    // the running loop as it does in the program.
    QTimer::singleShot(0, qApp, [&] {
        f.window.close();
        // The 50 ms let the loop deal with the main window's closing, and end if it wrongly would,
        // before About is looked at and the signals so far are counted.
        QTimer::singleShot(50, qApp, [&] {
            aboutStayed = about && about->isVisible();
            closedBeforeAbout = lastClosed.size();
            if (about) {
                about->close();
            }
        });
    });
    // Should the loop not end by itself, this ends it and the checks below fail.
    QTimer guard;
    guard.setSingleShot(true);
    bool guardFired = false;
    connect(&guard, &QTimer::timeout, qApp, [&guardFired] {
        guardFired = true;
        QCoreApplication::quit();
    });
    guard.start(5000);
    QApplication::exec();
    // Keeps the guard from firing later, while QTRY_VERIFY runs the event loop again.
    guard.stop();

    QVERIFY(aboutStayed);
    // No signal before About closed and one in total: the main window did not count as the last
    // window, and About did.
    QCOMPARE(closedBeforeAbout, qsizetype(0));
    QVERIFY(!guardFired);
    QCOMPARE(lastClosed.size(), qsizetype(1));
    QTRY_VERIFY(about.isNull());
}

QTEST_MAIN(LanguageTest)
#include "language.moc"
