// The window's structural edits as a user makes them: Edit > Delete point with its
// confirmation, Edit > Add link… with its dialog, Delete link on a right click on a row
// of the link grid, and the map's "Add link from the point on show to here"; the bytes
// each leaves are those trovela-cli writes for the same edit, and the window shows the
// point the edit names with its new grid.

#include "map/map_window.h"
#include "support/message_boxes.h"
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

FixturePoint at(float x, std::int16_t np, std::vector<LinkRecord> links) {
    PointRecord record = point(x);
    record.np = np;
    record.linkCount2 = static_cast<std::uint8_t>(links.size());
    return {record, std::move(links)};
}

LinkRecord to(std::int16_t target, float distance = 10) {
    return {target, 1, distance};
}

/// Five points on a line 10 apart, joined both ways to their neighbours; point 0 also
/// to point 2.
Bytes fivePoints() {
    return buildFile({at(0, 1, {to(1), to(2, 20)}), at(10, 2, {to(0), to(2)}),
                      at(20, 3, {to(1), to(3), to(0, 20)}), at(30, 4, {to(2), to(4)}),
                      at(40, 5, {to(3)})});
}

/// The bytes trovela-cli leaves after arguments (the command, then its options) on a
/// file that holds bytes.
Bytes afterTheTool(const TempFolder& folder, const Bytes& bytes, QStringList arguments) {
    const auto file = folder.write("cli.bin", bytes);
    arguments.insert(1, pathToQString(file));
    arguments << "--no-backup";
    QProcess process;
    process.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"), arguments);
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
    explicit Answer(QString button) : m_state(std::make_shared<State>()) {
        m_state->button = std::move(button);
        m_timer = new QTimer(qApp);
        m_timer->setInterval(10);
        auto state = m_state;
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [state] { state->tick(); });
        m_timer->start();
    }
    ~Answer() { delete m_timer; }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    const std::vector<SeenMessageBox>& seen() const { return m_state->seen; }
    /// The texts of the buttons of the boxes seen, sorted.
    QStringList buttons() const {
        QStringList texts = m_state->buttonTexts;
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
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                seen.push_back(
                    {box->windowTitle(), box->text(), static_cast<int>(box->buttons().size())});
                for (QAbstractButton* b : box->buttons()) {
                    buttonTexts << b->text();
                }
                if (auto* chosen = box->findChild<QAbstractButton*>(button)) {
                    chosen->click();
                    return;
                }
            }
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
    Bytes original;

    explicit Session(const Bytes& bytes = fivePoints(), int index = 2) : original(bytes) {
        defaultReplaceOptions().flush = false;
        path = f.files.write("check.bin", bytes);
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.open(path);
        f.window.moveBrowserTo(index + 1);
    }
    QString shown() const { return f.get<QLabel>("Label8(0)")->text(); }
    QString count() const { return f.get<QLabel>("Label1(0)")->text(); }
    /// The targets the enabled rows of the grid show.
    QStringList grid() const {
        QStringList targets;
        for (int r = 0; r < linkGridRows; ++r) {
            auto* button = f.get<QPushButton>(rowName("Command5", r));
            if (button->isEnabled()) {
                targets << button->text();
            }
        }
        return targets;
    }
    Bytes bytes() const { return readBytes(path); }
    QDialog* addLinkDialog() const { return f.window.findChild<QDialog*>("addLinkDialog"); }
    /// Edit > Add link…, the target typed and OK pressed.
    void addLink(const QString& target, bool bothWays) {
        f.get<QAction>("addLink")->trigger();
        QDialog* dialog = addLinkDialog();
        QVERIFY(dialog && dialog->isVisible());
        QTest::keyClicks(child<QLineEdit>(*dialog, "addLinkTarget"), target);
        child<QCheckBox>(*dialog, "addLinkBothWays")->setChecked(bothWays);
        QTest::mouseClick(child<QPushButton>(*dialog, "addLinkOk"), Qt::LeftButton);
    }
};

/// Right-clicks control and, once its menu is up, triggers the item of that objectName;
/// the texts of the menu's items, nothing when no menu came up.
std::optional<QStringList> rightClickAndChoose(QWidget* control, const QString& item) {
    auto texts = std::make_shared<std::optional<QStringList>>();
    QTimer::singleShot(50, qApp, [texts, item] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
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
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, control->mapToGlobal(where));
    QApplication::sendEvent(control, &event);
    QTest::qWait(100);
    return *texts;
}

} // namespace

class StructuralEditsInTheWindow : public QObject {
    Q_OBJECT
  private slots:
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
};

void StructuralEditsInTheWindow::deletePointAsksThenShowsThePointNowAtItsIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QStringList>("gridAfter");
    QTest::newRow("a point in the middle")
        << 2 << "Delete point 2?\nLinks from other points into it that go with it: 3."
        << "2" << QStringList{"3"};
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
    QCOMPARE(s.bytes(), s.original);
    QVERIFY(!s.f.get<QAction>("undo")->isEnabled());

    Answer yes("deletePointYes");
    s.f.get<QAction>("deletePoint")->trigger();
    QCOMPARE(yes.seen().size(), std::size_t(1));
    QCOMPARE(s.bytes(),
             afterTheTool(s.f.files, s.original, {"delete", "--point", QString::number(index)}));
    QCOMPARE(s.count(), QStringLiteral("4"));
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
    s.f.get<QAction>("deletePoint")->trigger();
    QTest::qWait(50);
    QVERIFY(closer.seen().empty());
    QCOMPARE(s.bytes(), s.original);
}

void StructuralEditsInTheWindow::addLinkTakesTheTargetAndShowsTheNewGrid_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("bothWays");
    QTest::addColumn<QStringList>("gridAfter");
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
    dialog->close();
    QTRY_VERIFY(!s.addLinkDialog());

    s.addLink(target, bothWays);
    QTRY_VERIFY(!s.addLinkDialog());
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
    QCOMPARE(s.grid(), (QStringList{"1", "0"}));
    QCOMPARE(s.f.get<QAction>("undo")->text(), QStringLiteral("Undo link deletion of point 2"));
    // A row without a link takes no right click.
    QVERIFY(!rightClickAndChoose(s.f.get<QPushButton>(rowName("Command5", 2)), "deleteLink"));
    // The menu speaks the interface language.
    clickOption(s.f.window, languageOption('f'));
    std::unique_ptr<QMenu> menu(s.f.window.linkRowMenu(0));
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Supprimer le lien"));
}

void StructuralEditsInTheWindow::theMapLinksThePointOnShowToThePointClicked() {
    Session s(fivePoints(), 4);
    s.f.get<QAction>("mapItem")->trigger();
    auto* map = s.f.window.findChild<MapWindow*>("mapWindow");
    QVERIFY(map);
    map->resize(640, 480);
    map->canvas()->fitAll();
    MapCanvas* canvas = map->canvas();
    const auto menuOn = [&](int point) {
        const auto& p = map->data().points[static_cast<std::size_t>(point)];
        return std::unique_ptr<QMenu>(
            canvas->menuAt(canvas->viewport().toScreen(p.x, p.z, QSizeF(canvas->size()))));
    };
    auto menu = menuOn(1);
    QCOMPARE(menu->actions().size(), 2);
    QAction* link = menu->actions()[1];
    QCOMPARE(link->text(), QStringLiteral("Add link from the point on show to here"));
    link->trigger();
    QCOMPARE(s.bytes(), afterTheTool(s.f.files, s.original, {"link", "--from", "4", "--to", "1"}));
    QCOMPARE(s.shown(), QStringLiteral("4"));
    QCOMPARE(s.grid(), (QStringList{"3", "1"}));
    QTRY_VERIFY(map->isUpToDate());
    QCOMPARE(map->data().points.size(), std::size_t(5));

    // Refused as the window's Add link refuses it, saying why: to the point itself, or again.
    const Bytes linked = s.bytes();
    MessageBoxCloser closer;
    menuOn(4)->actions()[1]->trigger();
    menuOn(1)->actions()[1]->trigger();
    QTRY_COMPARE(closer.seen().size(), std::size_t(2));
    QCOMPARE(s.bytes(), linked);

    clickOption(s.f.window, languageOption('r'));
    QCOMPARE(menuOn(1)->actions()[1]->text(),
             QStringLiteral("Добавить связь из текущей точки сюда"));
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
    const Bytes started = s.bytes();

    MessageBoxCloser closer; // ended by choice: nothing to tell
    endRoute->trigger();
    QCOMPARE(s.bytes(), afterTheTool(s.f.files, started, {"unlink", "--from", "3", "--to", "0"}));
    QVERIFY(!endRoute->isEnabled());
    QVERIFY(s.f.get<QRadioButton>("Option1")->isEnabled());
    QVERIFY(s.f.get<QRadioButton>("Option1")->isChecked());
    QVERIFY(!s.f.get<QRadioButton>("Option2")->isEnabled());
    QCOMPARE(s.f.get<QAction>("undo")->text(), QStringLiteral("Undo end of route at point 3"));

    // One step back: the slot and the open route again.
    s.f.get<QAction>("undo")->trigger();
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
    QVERIFY(qobject_cast<QMenu*>(item->parent())->toolTipsVisible());
}

QTEST_MAIN(StructuralEditsInTheWindow)
#include "structural_edits.moc"
