// The window's structural edits as a user makes them: Edit > Delete point with its
// confirmation, Edit > Add link… with its dialog, Delete link on a right click on a row
// of the link grid, and the map's "Add link from the point on show to here"; the bytes
// each leaves are those trovela-cli writes for the same edit, and the window shows the
// point the edit names with its new grid. Edit > Move point… fills its dialog with the
// shortest text of each stored coordinate in the locale's format, so that OK with
// nothing edited writes nothing; a text that is no number keeps it open, and a distance
// too long is said.

#include "map/map_window.h"
#include "support/message_boxes.h"
#include "support/recording_feedback.h"
#include "support/window_fixtures.h"
#include "widgets/path_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

// Builds one point with its links for buildFile. The link count is stored in a single byte and has
// to match the vector, so 255 links is the largest list it can describe: 256 would be cast to a
// count of 0.
FixturePoint at(float x, std::int16_t np, std::vector<LinkRecord> links, float y = 0,
                float z = 0) {
    PointRecord record = point(x, y, z);
    record.np = np;
    record.linkCount2 = static_cast<std::uint8_t>(links.size());
    return {record, std::move(links)};
}

// The default distance of 10 is the spacing of neighbours in fivePoints(); a link that skips a
// point passes its own value, such as 20 from point 0 to point 2.
LinkRecord to(std::int16_t target, float distance = 10) {
    return {target, 1, distance};
}

/// Five points on a line 10 apart, joined both ways to their neighbours; point 0 also
/// to point 2.
Bytes fivePoints() {
    // The tests below rest on the order of the links as well as on their targets: point 2 lists 1,
    // 3, 0, and the grid is expected to show them in that order. Links coming in are 2 for point
    // 0, 3 for point 2 (from 0, 1 and 3) and 1 for point 4, the numbers the delete question
    // quotes.
    return buildFile({at(0, 1, {to(1), to(2, 20)}), at(10, 2, {to(0), to(2)}),
                      at(20, 3, {to(1), to(3), to(0, 20)}), at(30, 4, {to(2), to(4)}),
                      at(40, 5, {to(3)})});
}

/// The bytes trovela-cli leaves after arguments (the command, then its options) on a
/// file that holds bytes.
Bytes afterTheTool(const TempFolder& folder, const Bytes& bytes, QStringList arguments) {
    // The tool works on a file of its own, so the file the window has open is left alone and both
    // edits start from the same bytes.
    const auto file = folder.write("cli.bin", bytes);
    // The file path goes in right after the command, so {"delete", "--point", "2"} becomes delete,
    // path, --point, 2, --no-backup. The list therefore has to hold at least the command.
    arguments.insert(1, pathToQString(file));
    arguments << "--no-backup";
    QProcess process;
    process.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"), arguments);
    // waitForFinished also returns false when the program could not be started. Every such case
    // yields empty bytes, which cannot equal the content of a file with points, so the caller's
    // comparison fails and the warning shows the cause.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << "trovela-cli failed:" << arguments << process.readAllStandardError();
        return {};
    }
    return readBytes(file);
}

/// Answers the modal message box an action opens with the button of that objectName,
/// and keeps what it showed; anything else modal is rejected after a few seconds.
class Answer {
  public:
    // Has to be constructed before the action is triggered. The tests read seen() directly after
    // trigger() returns, so the box is found and answered by this timer while trigger() is still
    // running.
    explicit Answer(QString button) : m_state(std::make_shared<State>()) {
        m_state->button = std::move(button);
        m_timer = new QTimer(qApp);
        m_timer->setInterval(10);
        // The slot holds its own reference to the state, so the state lasts as long as the
        // connection does, independently of m_state.
        auto state = m_state;
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [state] { state->tick(); });
        m_timer->start();
    }
    // Deleting the timer ends the connection and the polling. An Answer thus acts only within its
    // scope: the one that cancels has to be gone before the one that confirms is created, or both
    // would look for their button in the same box.
    ~Answer() { delete m_timer; }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    const std::vector<SeenMessageBox>& seen() const { return m_state->seen; }
    /// The texts of the buttons of the boxes seen, sorted.
    QStringList buttons() const {
        QStringList texts = m_state->buttonTexts;
        // Sorting frees the expected lists from the order in which the box keeps its buttons.
        texts.sort();
        return texts;
    }

  private:
    struct State {
        QString button;
        std::vector<SeenMessageBox> seen;
        QStringList buttonTexts;
        int ticks = 0;
        void tick() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                return;
            }
            // A box is recorded on each tick that finds it open. One that has the wanted button is
            // answered on its first tick and counts once; one without it is added again every 10
            // ms, so a check for exactly one box seen also fails when the button is missing.
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                seen.push_back(
                    {box->windowTitle(), box->text(), static_cast<int>(box->buttons().size())});
                for (QAbstractButton* b : box->buttons()) {
                    buttonTexts << b->text();
                }
                // Clicking may close the box and end its life, so the tick returns at once and
                // does not touch modal again.
                if (auto* chosen = box->findChild<QAbstractButton*>(button)) {
                    chosen->click();
                    return;
                }
            }
            // Only ticks that leave a modal window unanswered are counted, so at 10 ms each the
            // window is closed after about three seconds and the test cannot hang. The count is
            // not reset: once it has passed 300, a further unanswered modal is closed on its first
            // tick.
            if (++ticks > 300) {
                modal->close();
            }
        }
    };
    std::shared_ptr<State> m_state;
    QTimer* m_timer = nullptr;
};

/// The window, shown, with bytes open and the point with index shown.
struct Session {
    WindowFixture f;
    fs::path path;
    // The bytes as written before the window opened them: the reference for the checks that
    // nothing was written, and in most tests the input for the tool.
    Bytes original;

    // The window is shown and active before the file is opened, and the file is open before
    // browseTo picks a point in it. QVERIFY only returns from this constructor: if the window does
    // not become active, no file is opened and the test body still runs on.
    explicit Session(const Bytes& bytes = fivePoints(), int index = 2) : original(bytes) {
        defaultReplaceOptions().flush = false;
        path = f.files.write("check.bin", bytes);
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.open(path);
        f.window.browseTo(index);
    }
    QString shown() const { return f.get<QLabel>("Label8(0)")->text(); }
    QString count() const { return f.get<QLabel>("Label1(0)")->text(); }
    /// The targets the enabled rows of the grid show.
    QStringList grid() const {
        QStringList targets;
        // Disabled rows are skipped rather than shown as blanks, so a list of two targets says
        // nothing about which rows they stand in. Links beyond linkGridRows do not appear.
        for (int r = 0; r < linkGridRows; ++r) {
            auto* button = f.get<QPushButton>(rowName("Command5", r));
            if (button->isEnabled()) {
                targets << button->text();
            }
        }
        return targets;
    }
    Bytes bytes() const { return readBytes(path); }
    // findChild finds hidden dialogs too, so null means that the dialog is gone and not just
    // closed. That can take a turn of the event loop, which is why the tests wait for it with
    // QTRY_VERIFY.
    QDialog* addLinkDialog() const { return f.window.findChild<QDialog*>("addLinkDialog"); }
    /// Edit > Add link…, the target typed and OK pressed.
    void addLink(const QString& target, bool bothWays) {
        // trigger() returns with the dialog still open, so it can be filled in directly, without a
        // timer as the delete question needs. An earlier dialog has to be gone by now, or the
        // lookup by name could return that one.
        f.get<QAction>("addLink")->trigger();
        QDialog* dialog = addLinkDialog();
        QVERIFY(dialog && dialog->isVisible());
        QTest::keyClicks(child<QLineEdit>(*dialog, "addLinkTarget"), target);
        // The box is set in both cases, so the outcome does not depend on its initial state.
        child<QCheckBox>(*dialog, "addLinkBothWays")->setChecked(bothWays);
        QTest::mouseClick(child<QPushButton>(*dialog, "addLinkOk"), Qt::LeftButton);
    }
};

// Null once the dialog is gone. moveBox and pressMoveOk use the result unchecked and may only be
// called while it is open.
QDialog* moveDialog(const Session& s) {
    return s.f.window.findChild<QDialog*>("movePointDialog");
}

/// Edit > Move point…, the dialog open.
QDialog* openMoveDialog(Session& s) {
    s.f.get<QAction>("movePoint")->trigger();
    QDialog* open = moveDialog(s);
    // QVERIFY cannot be used here, since its bare return does not compile in a function that
    // returns a pointer. qFatal ends the whole test program instead.
    if (!open || !open->isVisible()) {
        qFatal("no move dialog");
    }
    return open;
}

QLineEdit* moveBox(const Session& s, const char* name) {
    return child<QLineEdit>(*moveDialog(s), name);
}

void pressMoveOk(const Session& s) {
    QTest::mouseClick(child<QPushButton>(*moveDialog(s), "movePointOk"), Qt::LeftButton);
}

/// Replaces the whole text of box as typed keys do.
void retype(QLineEdit* box, const QString& text) {
    // Key events pass through the box's input checks and count as the user's edits, which setText
    // would not. Clearing first also makes the empty text work: with no keys to type, the box
    // simply stays empty.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

/// Right-clicks control and, once its menu is up, triggers the item of that objectName;
/// the texts of the menu's items, nothing when no menu came up.
std::optional<QStringList> rightClickAndChoose(QWidget* control, const QString& item) {
    // The outer optional tells the two outcomes apart: no value when no popup was open at the time
    // of the look, a list when there was one. It is shared because the timer's function, which
    // fills it, runs on its own.
    auto texts = std::make_shared<std::optional<QStringList>>();
    QTimer::singleShot(50, qApp, [texts, item] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        // The texts are copied before the item is triggered, as the edit it starts may change what
        // the menu shows.
        QStringList names;
        for (QAction* action : menu->actions()) {
            names << action->text();
        }
        *texts = names;
        if (auto* chosen = menu->findChild<QAction*>(item)) {
            chosen->trigger();
        }
        menu->close();
    });
    const QPoint where(control->width() / 2, control->height() / 2);
    // The event needs both positions: one within the control, and one on the screen, where a menu
    // is opened.
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, control->mapToGlobal(where));
    QApplication::sendEvent(control, &event);
    // The wait has to be longer than the 50 ms of the timer. If no menu opens, sendEvent returns
    // at once, and the look for a popup happens only during this wait.
    QTest::qWait(100);
    return *texts;
}

} // namespace

// Most tests run one edit in the window and the same edit through trovela-cli on a copy, then
// compare the files byte for byte. What the window shows afterwards is checked separately, and
// refused or cancelled edits have to leave the file as it was.
class StructuralEditsInTheWindow : public QObject {
    Q_OBJECT
  private slots:
    // The default locale belongs to the whole process, and two tests change it. Qt Test calls this
    // after each data row too, so a French row does not leave its decimal comma to the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void endRouteHereRemovesTheOpenSlotInOneStep();
    void deletePointOnTheOnlyPointSaysWhyNot();
    void deletePointAsksThenShowsThePointNowAtItsIndex_data();
    void deletePointAsksThenShowsThePointNowAtItsIndex();
    void deletePointAsksInTheInterfaceLanguage();
    void theOnlyPointIsNotOfferedForDeletion();
    void addLinkTakesTheTargetAndShowsTheNewGrid_data();
    void addLinkTakesTheTargetAndShowsTheNewGrid();
    void addLinkDialogWaitsForAnIndexAndCancels();
    void addLinkSaysWhyItRefuses();
    void rightClickOnALinkRowDeletesItsLink();
    void theMapLinksThePointOnShowToThePointClicked();
    void theDialogShowsTheShortestTextOfEachStoredFloat_data();
    void theDialogShowsTheShortestTextOfEachStoredFloat();
    void movesAsTheToolDoesAndUndoTakesItBack_data();
    void movesAsTheToolDoesAndUndoTakesItBack();
    void textsThatAreNoFloatKeepTheDialogOpen();
    void aDistanceTooLongIsSaid();
};

void StructuralEditsInTheWindow::deletePointAsksThenShowsThePointNowAtItsIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QStringList>("gridAfter");
    // The later points move down by one, and so do links to them. Old point 3, with links to 2 and
    // 4, becomes point 2: its link to 2 goes with the deleted point and its link to 4 now leads to
    // 3, which leaves a grid of just "3".
    QTest::newRow("a point in the middle")
        << 2 << "Delete point 2?\nLinks from other points into it that go with it: 3."
        << "2" << QStringList{"3"};
    // Old point 1 takes index 0. Of its links to 0 and 2 the first is gone and the second now
    // reads 1.
    QTest::newRow("the first point")
        << 0 << "Delete point 0?\nLinks from other points into it that go with it: 2."
        << "0" << QStringList{"1"};
    // The last point went: the one before it is shown.
    QTest::newRow("the last point")
        << 4 << "Delete point 4?\nLinks from other points into it that go with it: 1."
        << "3" << QStringList{"2"};
}

void StructuralEditsInTheWindow::deletePointAsksThenShowsThePointNowAtItsIndex() {
    QFETCH(int, index);
    QFETCH(QString, question);
    QFETCH(QString, shownAfter);
    QFETCH(QStringList, gridAfter);
    Session s(fivePoints(), index);
    QVERIFY(s.f.get<QAction>("deletePoint")->isEnabled());

    // Cancel: nothing happens.
    {
        Answer no("deletePointNo");
        s.f.get<QAction>("deletePoint")->trigger();
        QCOMPARE(no.seen().size(), std::size_t(1));
        QCOMPARE(no.seen()[0].caption, QStringLiteral("Delete point"));
        QCOMPARE(no.seen()[0].text, question);
        QCOMPARE(no.buttons(), (QStringList{"Cancel", "Delete"}));
    }
    // A cancelled question leaves neither a change in the file nor a step to undo.
    QCOMPARE(s.bytes(), s.original);
    QVERIFY(!s.f.get<QAction>("undo")->isEnabled());

    Answer yes("deletePointYes");
    s.f.get<QAction>("deletePoint")->trigger();
    QCOMPARE(yes.seen().size(), std::size_t(1));
    QCOMPARE(s.bytes(),
             afterTheTool(s.f.files, s.original, {"delete", "--point", QString::number(index)}));
    QCOMPARE(s.count(), QStringLiteral("4"));
    // With four points left the maximum is 4, the number of points, and not 3, the last index.
    QCOMPARE(s.f.get<QScrollBar>("VScroll1")->maximum(), 4);
    QCOMPARE(s.shown(), shownAfter);
    QCOMPARE(s.grid(), gridAfter);
    QCOMPARE(s.f.get<QAction>("undo")->text(),
             QStringLiteral("Undo deletion of point %1").arg(index));

    // Undo puts the point back and shows it.
    s.f.get<QAction>("undo")->trigger();
    QCOMPARE(s.bytes(), s.original);
    QCOMPARE(s.count(), QStringLiteral("5"));
    QCOMPARE(s.shown(), QString::number(index));
}

void StructuralEditsInTheWindow::deletePointAsksInTheInterfaceLanguage() {
    Session s;
    clickOption(s.f.window, languageOption('r'));
    QCOMPARE(s.f.get<QAction>("deletePoint")->text(), QStringLiteral("Удалить точку"));
    Answer no("deletePointNo");
    s.f.get<QAction>("deletePoint")->trigger();
    QCOMPARE(no.seen().size(), std::size_t(1));
    QCOMPARE(no.seen()[0].caption, QStringLiteral("Удаление точки"));
    QCOMPARE(no.seen()[0].text, QStringLiteral("Удалить точку 2?\nСвязей из других точек в неё, "
                                               "которые будут удалены вместе с ней: 3."));
    QCOMPARE(no.buttons(), (QStringList{"Отмена", "Удалить"}));
    QCOMPARE(s.bytes(), s.original);
}

void StructuralEditsInTheWindow::theOnlyPointIsNotOfferedForDeletion() {
    Session s(buildFile({at(5, 0, {})}), 0);
    MessageBoxCloser closer(MessageBoxCloser::RejectEveryModal);
    // Triggering a disabled QAction does nothing, so no question may appear. The short wait that
    // follows gives a box opened with a delay the time to show up before the closer is asked.
    s.f.get<QAction>("deletePoint")->trigger();
    QTest::qWait(50);
    QVERIFY(closer.seen().empty());
    QCOMPARE(s.bytes(), s.original);
}

void StructuralEditsInTheWindow::addLinkTakesTheTargetAndShowsTheNewGrid_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("bothWays");
    QTest::addColumn<QStringList>("gridAfter");
    // Point 1 starts with links to 0 and 2, and a new link goes to the end of its list. The return
    // link made by "both ways" belongs to the other point, so the grid does not show it and only
    // the comparison of bytes covers it.
    QTest::newRow("one way") << "4" << false << QStringList{"0", "2", "4"};
    QTest::newRow("both ways") << "3" << true << QStringList{"0", "2", "3"};
    QTest::newRow("typed with leading zeros") << "004" << false << QStringList{"0", "2", "4"};
}

void StructuralEditsInTheWindow::addLinkTakesTheTargetAndShowsTheNewGrid() {
    QFETCH(QString, target);
    QFETCH(bool, bothWays);
    QFETCH(QStringList, gridAfter);
    Session s(fivePoints(), 1);
    QVERIFY(s.f.get<QAction>("addLink")->isEnabled());
    s.f.get<QAction>("addLink")->trigger();
    QDialog* dialog = s.addLinkDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add link"));
    QCOMPARE(child<QLabel>(*dialog, "addLinkPrompt")->text(),
             QStringLiteral("Link from point 1 to point:"));
    // This first dialog is closed unanswered and has to be gone before addLink opens the next. The
    // comparison of bytes below also covers that closing it wrote nothing.
    dialog->close();
    QTRY_VERIFY(!s.addLinkDialog());

    s.addLink(target, bothWays);
    QTRY_VERIFY(!s.addLinkDialog());
    // The tool gets the number and not the typed text, so "004" is compared with a link to 4.
    QStringList arguments{"link", "--from", "1", "--to", QString::number(target.toInt())};
    if (bothWays) {
        arguments << "--both-ways";
    }
    QCOMPARE(s.bytes(), afterTheTool(s.f.files, s.original, arguments));
    QCOMPARE(s.shown(), QStringLiteral("1"));
    QCOMPARE(s.grid(), gridAfter);
    QCOMPARE(s.f.get<QAction>("undo")->text(), QStringLiteral("Undo new link of point 1"));
}

void StructuralEditsInTheWindow::addLinkDialogWaitsForAnIndexAndCancels() {
    Session s;
    clickOption(s.f.window, languageOption('f'));
    s.f.get<QAction>("addLink")->trigger();
    QDialog* dialog = s.addLinkDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Ajouter un lien"));
    QCOMPARE(child<QCheckBox>(*dialog, "addLinkBothWays")->text(),
             QStringLiteral("Dans les deux sens"));
    QCOMPARE(child<QPushButton>(*dialog, "addLinkCancel")->text(), QStringLiteral("Annuler"));
    // Only digits go in; OK with nothing typed keeps the dialog open.
    auto* box = child<QLineEdit>(*dialog, "addLinkTarget");
    QTest::keyClicks(box, "-a");
    QCOMPARE(box->text(), QString());
    QTest::mouseClick(child<QPushButton>(*dialog, "addLinkOk"), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    // While it is open, the window takes no input.
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QTest::keyClicks(box, "4");
    QTest::mouseClick(child<QPushButton>(*dialog, "addLinkCancel"), Qt::LeftButton);
    QTRY_VERIFY(!s.addLinkDialog());
    QCOMPARE(s.bytes(), s.original);
}

void StructuralEditsInTheWindow::addLinkSaysWhyItRefuses() {
    {
        Session s;
        // The closer dismisses each refusal as it comes up, so the loop can go on to the next
        // target.
        MessageBoxCloser closer;
        // A link that exists, one to the point itself, one to no point: nothing written,
        // and each says why.
        for (const QString target : {"1", "2", "9"}) {
            s.addLink(target, false);
            QTRY_VERIFY(!s.addLinkDialog());
        }
        QTRY_COMPARE(closer.seen().size(), std::size_t(3));
        QCOMPARE(closer.seen()[0].text, QStringLiteral("Point 2 already has a link to point 1."));
        QCOMPARE(closer.seen()[1].text, QStringLiteral("A link cannot lead from point 2 to itself."));
        QVERIFY(closer.seen()[2].text.startsWith(QStringLiteral("There is no point 9: ")));
        QCOMPARE(s.bytes(), s.original);
        QCOMPARE(s.shown(), QStringLiteral("2"));
    }
    // Point 0 is full while point 2 has no links. Linking 2 to 0 would fit, but the return link
    // would be point 0's 256th, so the edit is refused as a whole and the first half is not
    // written either.
    std::vector<LinkRecord> full(255, to(1));
    Session s(buildFile({at(0, 0, full), at(10, 1, {}), at(20, 2, {})}), 2);
    MessageBoxCloser closer;
    s.addLink("0", true);
    QTRY_COMPARE(closer.seen().size(), std::size_t(1));
    QCOMPARE(closer.seen()[0].caption, QStringLiteral("Add link"));
    QCOMPARE(closer.seen()[0].text,
             QStringLiteral("Point 0 already has 255 links, the most a point can have."));
    QCOMPARE(s.bytes(), s.original);
}

void StructuralEditsInTheWindow::rightClickOnALinkRowDeletesItsLink() {
    Session s;
    // Point 2's rows lead to 1, 3 and 0; row 1 is the link to point 3.
    QCOMPARE(s.grid(), (QStringList{"1", "3", "0"}));
    const auto items =
        rightClickAndChoose(s.f.get<QPushButton>(rowName("Command11", 1)), "deleteLink");
    QVERIFY(items);
    QCOMPARE(*items, QStringList{"Delete link"});
    QCOMPARE(s.bytes(),
             afterTheTool(s.f.files, s.original, {"unlink", "--from", "2", "--to", "3"}));
    QCOMPARE(s.shown(), QStringLiteral("2"));
    // The rows close up after the deletion: the link to 0 moves from row 2 to row 1, which makes
    // row 2 the first one without a link.
    QCOMPARE(s.grid(), (QStringList{"1", "0"}));
    QCOMPARE(s.f.get<QAction>("undo")->text(), QStringLiteral("Undo link deletion of point 2"));
    // A row without a link takes no right click.
    QVERIFY(!rightClickAndChoose(s.f.get<QPushButton>(rowName("Command5", 2)), "deleteLink"));
    // The menu speaks the interface language.
    clickOption(s.f.window, languageOption('f'));
    // The menu is handed over to the caller, so the test has to delete it.
    std::unique_ptr<QMenu> menu(s.f.window.linkRowMenu(0));
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Supprimer le lien"));
}

void StructuralEditsInTheWindow::theMapLinksThePointOnShowToThePointClicked() {
    Session s(fivePoints(), 4);
    s.f.get<QAction>("mapItem")->trigger();
    auto* map = s.f.window.findChild<MapWindow*>("mapWindow");
    QVERIFY(map);
    // A fixed size, followed by fitting all points into it, puts each point at a place inside the
    // canvas where it can be hit.
    map->resize(640, 480);
    map->canvas()->fitAll();
    MapCanvas* canvas = map->canvas();
    // Returns the menu for the place where a point is drawn. The map is laid out by x and z, so y
    // plays no part. The lookup uses the map's current data and view, so it has to be called again
    // after an edit.
    const auto menuOn = [&](int point) {
        const auto& p = map->data().points[static_cast<std::size_t>(point)];
        return std::unique_ptr<QMenu>(
            canvas->menuAt(canvas->viewport().toScreen(p.x, p.z, QSizeF(canvas->size()))));
    };
    auto menu = menuOn(1);
    QCOMPARE(menu->actions().size(), 2);
    QAction* link = menu->actions()[1];
    QCOMPARE(link->text(), QStringLiteral("Add link from point 4 to point 1"));
    link->trigger();
    QCOMPARE(s.bytes(), afterTheTool(s.f.files, s.original, {"link", "--from", "4", "--to", "1"}));
    QCOMPARE(s.shown(), QStringLiteral("4"));
    QCOMPARE(s.grid(), (QStringList{"3", "1"}));
    // The map catches up with the edit after the fact, so its data may be read only once it
    // reports being up to date.
    QTRY_VERIFY(map->isUpToDate());
    QCOMPARE(map->data().points.size(), std::size_t(5));

    // Refused as the window's Add link refuses it, saying why: to the point itself, or again.
    const Bytes linked = s.bytes();
    MessageBoxCloser closer;
    // The item is offered for these points as well; the refusal comes only when it is triggered.
    // Point 4 is the one on show, and point 1 was linked from it just above.
    menuOn(4)->actions()[1]->trigger();
    menuOn(1)->actions()[1]->trigger();
    QTRY_COMPARE(closer.seen().size(), std::size_t(2));
    QCOMPARE(s.bytes(), linked);

    clickOption(s.f.window, languageOption('r'));
    QCOMPARE(menuOn(1)->actions()[1]->text(),
             QStringLiteral("Добавить связь из точки 4 в точку 1"));
}

void StructuralEditsInTheWindow::endRouteHereRemovesTheOpenSlotInOneStep() {
    Session s;
    auto* endRoute = s.f.get<QAction>("endRoute");
    QVERIFY(!endRoute->isEnabled());
    // A Start at x 25: point 3, its one slot the route's.
    s.f.typeCoordinates("25", "0", "0");
    QTest::mouseClick(s.f.get<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(s.shown(), QStringLiteral("3"));
    QVERIFY(endRoute->isEnabled());
    // Taken after the start of the route, because that start has already changed the file. Ending
    // the route is compared with the tool's edit of these bytes and not of s.original.
    const Bytes started = s.bytes();

    MessageBoxCloser closer; // ended by choice: nothing to tell
    endRoute->trigger();
    // The new point at x 25 falls between those at 20 and 30 and so takes index 3. Its open slot
    // leads to point 0, hence the tool's unlink from 3 to 0.
    QCOMPARE(s.bytes(), afterTheTool(s.f.files, started, {"unlink", "--from", "3", "--to", "0"}));
    QVERIFY(!endRoute->isEnabled());
    QVERIFY(s.f.get<QRadioButton>("Option1")->isEnabled());
    QVERIFY(s.f.get<QRadioButton>("Option1")->isChecked());
    QVERIFY(!s.f.get<QRadioButton>("Option2")->isEnabled());
    QCOMPARE(s.f.get<QAction>("undo")->text(), QStringLiteral("Undo end of route at point 3"));

    // One step back: the slot and the open route again.
    s.f.get<QAction>("undo")->trigger();
    // Undo leads back to the started route and not to the file as opened: ending the route is a
    // step apart from starting it.
    QCOMPARE(s.bytes(), started);
    QVERIFY(endRoute->isEnabled());
    QVERIFY(!s.f.get<QRadioButton>("Option1")->isEnabled());
    QTest::qWait(50);
    QVERIFY(closer.seen().empty());
}

void StructuralEditsInTheWindow::deletePointOnTheOnlyPointSaysWhyNot() {
    Session s(buildFile({at(10, 1, {})}), 0);
    auto* item = s.f.get<QAction>("deletePoint");
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->toolTip(), QStringLiteral("Point 0 is the file's only point: a file without "
                                             "points could never grow again."));
    clickOption(s.f.window, languageOption('f'));
    QCOMPARE(item->toolTip(), QStringLiteral("Le point 0 est le seul point du fichier : un fichier "
                                             "sans point ne pourrait plus grandir."));
    // A QMenu shows the tooltips of its actions only when this property is on; without it the
    // reason would be set but not displayed. The cast relies on the menu being the action's
    // parent.
    QVERIFY(qobject_cast<QMenu*>(item->parent())->toolTipsVisible());
}

void StructuralEditsInTheWindow::theDialogShowsTheShortestTextOfEachStoredFloat_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::addColumn<QStringList>("texts");
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QTest::newRow("C") << QLocale::c() << -2481.41f << 9.41f << 0.1f
                       << QStringList{"-2481.41", "9.41", "0.1"};
    QTest::newRow("French") << french << -2481.41f << 9.41f << 0.1f
                            << QStringList{"-2481,41", "9,41", "0,1"};
    // Eight and nine digits where fewer read back as a neighbouring float32.
    QTest::newRow("Russian, long ones") << russian << 16777216.f << 112.237564f << 3.40282347e38f
                                        << QStringList{"16777216", "112,237564", "3,4028235E+38"};
    // Whole numbers appear without a decimal point, and a small one switches to an exponent, which
    // the C locale writes in lower case with two digits.
    QTest::newRow("tiny and whole")
        << QLocale::c() << 1e-7f << 12345.f << -0.5f << QStringList{"1e-07", "12345", "-0.5"};
}

void StructuralEditsInTheWindow::theDialogShowsTheShortestTextOfEachStoredFloat() {
    QFETCH(QLocale, locale);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    QFETCH(QStringList, texts);
    // Set before the window exists, so that everything created in it already finds this locale.
    QLocale::setDefault(locale);
    // A link to itself whose stored distance is 7: a move, even to the same place,
    // would make it 0.
    Session s(buildFile({at(x, 1, {to(0, 7)}, y, z)}), 0);
    openMoveDialog(s);
    QCOMPARE((QStringList{moveBox(s, "movePointX")->text(), moveBox(s, "movePointY")->text(),
                          moveBox(s, "movePointZ")->text()}),
             texts);
    // No box was touched, so each text has to read back as exactly the stored float32. Any
    // rounding would count as a move and show up as changed bytes or an undo step.
    pressMoveOk(s);
    QTRY_VERIFY(!moveDialog(s));
    QCOMPARE(s.bytes(), s.original);
    QVERIFY(!s.f.get<QAction>("undo")->isEnabled());
}

void StructuralEditsInTheWindow::movesAsTheToolDoesAndUndoTakesItBack_data() {
    QTest::addColumn<char>("language");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("keepDistances");
    QTest::addColumn<QStringList>("cli");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QStringList>("texts"); ///< title, prompt, check box, Undo item
    // Points are kept in order of x. Moving point 1 from 10 to 35 takes it past those at 20 and 30
    // but not the one at 40, so it ends up at index 3.
    QTest::newRow("English, X past point 3")
        << 'e' << QLocale::c() << "movePointX"
        << "35" << false << QStringList{"move", "--point", "1", "--to", "35,0,0"} << "3"
        << QStringList{"Move point", "New coordinates of point 1:", "Keep the links' distances",
                       "Undo Move of point 1"};
    // At -5.5 the point comes before the one at 0 and gets index 0. The dialog takes the locale's
    // decimal comma, while the tool separates coordinates with commas and takes a decimal point.
    QTest::newRow("French, X to the front")
        << 'f' << QLocale(QLocale::French, QLocale::France) << "movePointX"
        << "-5,5" << false << QStringList{"move", "--point", "1", "--to", "-5.5,0,0"} << "0"
        << QStringList{"Déplacer le point",
                       "Nouvelles coordonnées du point 1 :", "Garder les distances des liens",
                       "Annuler le déplacement du point 1"};
    // Only z changes, so the index stays 1. The tool is given all three coordinates; in the dialog
    // the untouched boxes supply 10 and 0.
    QTest::newRow("Russian, a new Z, distances kept")
        << 'r' << QLocale(QLocale::Russian, QLocale::Russia) << "movePointZ"
        << "2,25" << true
        << QStringList{"move", "--point", "1", "--to", "10,0,2.25", "--keep-distances"} << "1"
        << QStringList{"Переместить точку",
                       "Новые координаты точки 1:", "Сохранить расстояния связей",
                       "Отменить перемещение точки 1"};
}

void StructuralEditsInTheWindow::movesAsTheToolDoesAndUndoTakesItBack() {
    QFETCH(char, language);
    QFETCH(QLocale, locale);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, keepDistances);
    QFETCH(QStringList, cli);
    QFETCH(QString, shownAfter);
    QFETCH(QStringList, texts);
    QLocale::setDefault(locale);
    Session s(fivePoints(), 1);
    RecordingFeedback feedback;
    s.f.window.setFeedback(&feedback);
    clickOption(s.f.window, languageOption(language));
    QDialog* dialog = openMoveDialog(s);
    QCOMPARE(dialog->windowTitle(), texts[0]);
    QCOMPARE(child<QLabel>(*dialog, "movePointPrompt")->text(), texts[1]);
    auto* keep = child<QCheckBox>(*dialog, "movePointKeepDistances");
    QCOMPARE(keep->text(), texts[2]);
    retype(moveBox(s, qPrintable(box)), typed);
    keep->setChecked(keepDistances);
    pressMoveOk(s);
    QTRY_VERIFY(!moveDialog(s));

    const Bytes moved = afterTheTool(s.f.files, s.original, cli);
    // An empty result means that the tool failed, which this reports apart from a real difference
    // between the two files.
    QVERIFY(!moved.empty());
    QCOMPARE(s.bytes(), moved);
    QCOMPARE(s.shown(), shownAfter);
    QCOMPARE(s.f.get<QAction>("undo")->text(), texts[3]);
    s.f.get<QAction>("undo")->trigger();
    QCOMPARE(s.bytes(), s.original);
    // The point is shown again at its old index, also in the rows where the move had taken it to 3
    // or 0.
    QCOMPARE(s.shown(), QStringLiteral("1"));
    // Neither the move nor its undo may have given the user any message.
    QVERIFY(feedback.events.empty());
}

void StructuralEditsInTheWindow::textsThatAreNoFloatKeepTheDialogOpen() {
    Session s(fivePoints(), 1);
    openMoveDialog(s);
    // "1e39" is a valid number, but it lies above the float32 limit of about 3.4e38, so it is
    // turned down like "abc" and the empty text. The focus has to land in the box that holds the
    // text.
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("1e39"), QString()}) {
        retype(moveBox(s, "movePointY"), text);
        pressMoveOk(s);
        QVERIFY2(moveDialog(s) && moveDialog(s)->isVisible(), qPrintable(text));
        QCOMPARE(moveDialog(s)->focusWidget(), moveBox(s, "movePointY"));
    }
    QTest::mouseClick(child<QPushButton>(*moveDialog(s), "movePointCancel"), Qt::LeftButton);
    QTRY_VERIFY(!moveDialog(s));
    QCOMPARE(s.bytes(), s.original);
}

void StructuralEditsInTheWindow::aDistanceTooLongIsSaid() {
    // Both coordinates fit a float32, but from -3e38 to 3e38 the distance is 6e38, which does not.
    // The only link belongs to point 0 and leads to the moved point, so the distances of incoming
    // links count as well.
    Session s(buildFile({at(-3e38f, 1, {to(1)}), at(0, 2, {})}), 1);
    RecordingFeedback feedback;
    s.f.window.setFeedback(&feedback);
    openMoveDialog(s);
    retype(moveBox(s, "movePointX"), QStringLiteral("3e38"));
    pressMoveOk(s);
    // Unlike a text that is no number, this refusal closes the dialog; the reason then arrives
    // through the feedback object.
    QTRY_VERIFY(!moveDialog(s));
    QCOMPARE(feedback.messages().size(), std::size_t(1));
    QCOMPARE(feedback.messages()[0].caption, std::string("Move point"));
    QCOMPARE(feedback.messages()[0].body,
             std::string("The point was not moved: the distance from point 0 to point 1 would "
                         "not fit a float32."));
    QCOMPARE(s.bytes(), s.original);
}

QTEST_MAIN(StructuralEditsInTheWindow)
#include "structural_edits.moc"
