// The main window from the keyboard, driven by key events: Enter in the boxes that
// start an action, the browser's keys from anywhere, the menu shortcuts, the Tab order,
// and what the keys leave to the controls.

#include "window/vvod.h"
#include "map/map_window.h"
#include "support/window_fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

/// Six points along X; point 3 carries N.P. 42, point 0 links to 1 and 2.
Bytes sixPoints() {
    PointRecord withNp = point(30);
    withNp.np = 42;
    return buildFile({{point(0), {{1, 1, 10.0f}, {2, 1, 20.0f}}},
                      {point(10), {}},
                      {point(20), {}},
                      {withNp, {}},
                      {point(40), {}},
                      {point(50), {}}});
}

/// A window shown and active, so that its shortcuts are live, with sixPoints() open.
struct KeyboardFixture : WindowFixture {
    explicit KeyboardFixture(bool openFile = true) {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            qFatal("the main window does not become active");
        }
        if (openFile) {
            open(files.write("check.bin", sixPoints()));
        }
    }
    QString shownIndex() const { return get<QLabel>("Label8(0)")->text(); }
    /// Puts the focus on the control name and presses key there.
    void press(const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = get<QWidget>(name);
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
    }
};

QWidget* visibleTopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(name) && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
  private slots:
    void enterStartsTheBoxesAction_data();
    void enterStartsTheBoxesAction();
    void enterInTheNpBoxTypesNothing();
    void browserKeysWorkFromAnywhere_data();
    void browserKeysWorkFromAnywhere();
    void keysWithoutADocumentDoNothing();
    void controlsKeepTheKeysTheyNeed();
    void numberInputDialogTakesTheKeysWhileOpen();
    void menuItemsHaveTheirShortcuts_data();
    void menuItemsHaveTheirShortcuts();
    void tabFollowsTheWindowsGroups();
    void ctrlEnterAddsFromAnywhere_data();
    void ctrlEnterAddsFromAnywhere();
    void aRouteIsTypedWithTheKeysAlone();
    void aboutWindowTakesTheKeyboard_data();
    void aboutWindowTakesTheKeyboard();
    void clickOnTheScrollBarLeavesTheFocus();
};

void KeyboardTest::enterStartsTheBoxesAction_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("go to, Return") << "Text5"
                                   << "4" << int(Qt::Key_Return) << "4";
    QTest::newRow("go to, keypad Enter") << "Text5"
                                         << "2" << int(Qt::Key_Enter) << "2";
    QTest::newRow("N.P. search") << "Text7"
                                 << "42" << int(Qt::Key_Return) << "3";
    // Near X 50, Z 0 within the range box's 1.
    QTest::newRow("range box") << "Text14"
                               << "1" << int(Qt::Key_Return) << "5";
}

void KeyboardTest::enterStartsTheBoxesAction() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, shown);
    KeyboardFixture f;
    f.typeCoordinates("50", "", "0");
    f.get<QLineEdit>(box)->setText(text);
    f.press(box, Qt::Key(key));
    QCOMPARE(f.shownIndex(), shown);
    QCOMPARE(f.get<QLineEdit>(box)->text(), text);
}

void KeyboardTest::enterInTheNpBoxTypesNothing() {
    KeyboardFixture f;
    auto* box = f.get<QLineEdit>("Text7");
    box->setFocus();
    QTest::keyClicks(box, "4x2");
    QCOMPARE(box->text(), QStringLiteral("42"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QStringLiteral("42"));
    QCOMPARE(f.shownIndex(), QStringLiteral("3"));
    // Typing goes on in the same box after the search.
    QTest::keyClick(box, Qt::Key_7);
    QCOMPARE(box->text(), QStringLiteral("427"));
}

void KeyboardTest::browserKeysWorkFromAnywhere_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("a point field") << "Text3(0)";
    QTest::newRow("the digit-only box") << "Text7";
    QTest::newRow("the scroll bar") << "VScroll1";
    QTest::newRow("a button") << "Command1";
    QTest::newRow("a link's distance") << "Text8(0)";
    QTest::newRow("the type list") << "Combo1";
    QTest::newRow("an option") << "Option1";
}

void KeyboardTest::browserKeysWorkFromAnywhere() {
    QFETCH(QString, focus);
    KeyboardFixture f;
    QCOMPARE(f.shownIndex(), QStringLiteral("0"));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    } steps[] = {
        {Qt::Key_PageUp, {}, "0"}, // nothing before the first point
        {Qt::Key_PageDown, {}, "1"},
        {Qt::Key_PageDown, {}, "2"},
        {Qt::Key_PageUp, {}, "1"},
        {Qt::Key_End, Qt::ControlModifier, "5"},
        {Qt::Key_PageDown, {}, "5"}, // nothing after the last
        {Qt::Key_Home, Qt::ControlModifier, "0"},
    };
    for (const auto& step : steps) {
        f.press(focus, step.key, step.modifiers);
        QCOMPARE(f.shownIndex(), QString::fromLatin1(step.shown));
        QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), f.shownIndex().toInt() + 1);
    }
}

void KeyboardTest::keysWithoutADocumentDoNothing() {
    KeyboardFixture f(false);
    f.get<QLineEdit>("Text5")->setText("2");
    f.press("Text5", Qt::Key_Return);
    f.press("Text5", Qt::Key_PageDown);
    f.press("Text5", Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!f.window.editor().hasDocument());
    QVERIFY(f.shownIndex().isEmpty());
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), 1);
}

void KeyboardTest::controlsKeepTheKeysTheyNeed() {
    KeyboardFixture f;
    // A text box keeps Home, End and the arrows.
    auto* box = f.get<QLineEdit>("Text5");
    box->setText("123");
    f.press("Text5", Qt::Key_Home);
    QCOMPARE(box->cursorPosition(), 0);
    f.press("Text5", Qt::Key_Right);
    QCOMPARE(box->cursorPosition(), 1);
    f.press("Text5", Qt::Key_End);
    QCOMPARE(box->cursorPosition(), 3);
    QCOMPARE(f.shownIndex(), QStringLiteral("0"));

    // The location list pages through its names; Ctrl+End still moves the browser.
    std::vector<Bytes> records;
    for (int k = 0; k < 60; ++k) {
        records.push_back(locationRecord(bytesOf("place " + std::to_string(k)), "1", "2", "3"));
    }
    f.openLocations(f.files.write("locations.bin", concat(records)));
    auto* list = f.get<QListView>("List1");
    list->setCurrentIndex(list->model()->index(0, 0));
    f.press("List1", Qt::Key_PageDown);
    QVERIFY2(list->currentIndex().row() > 1,
             qPrintable(QString::number(list->currentIndex().row())));
    QCOMPARE(f.shownIndex(), QStringLiteral("0"));
    f.press("List1", Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.shownIndex(), QStringLiteral("5"));

    // The focused scroll bar: Left and Right as its arrows, Home and End as its ends.
    f.press("VScroll1", Qt::Key_Left);
    QCOMPARE(f.shownIndex(), QStringLiteral("4"));
    f.press("VScroll1", Qt::Key_Home);
    QCOMPARE(f.shownIndex(), QStringLiteral("0"));
    f.press("VScroll1", Qt::Key_Right);
    QCOMPARE(f.shownIndex(), QStringLiteral("1"));
    f.press("VScroll1", Qt::Key_Left);
    QCOMPARE(f.shownIndex(), QStringLiteral("0"));
    f.press("VScroll1", Qt::Key_End);
    QCOMPARE(f.shownIndex(), QStringLiteral("5"));
}

void KeyboardTest::numberInputDialogTakesTheKeysWhileOpen() {
    KeyboardFixture f;
    QTest::mouseClick(f.get<QPushButton>("Command11(0)"), Qt::LeftButton);
    Vvod* dialog = f.window.numberInput();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* text = child<QLineEdit>(*dialog, "VvodText");
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_PageDown, Qt::KeyboardModifiers{}},
          std::pair{Qt::Key_End, Qt::KeyboardModifiers{Qt::ControlModifier}}}) {
        QTest::keyClick(text, key, modifiers);
        QCOMPARE(f.shownIndex(), QStringLiteral("0"));
    }
    QTest::keyClick(text, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.offeredLast.size(), std::size_t(1)); // the fixture's open alone
}

void KeyboardTest::menuItemsHaveTheirShortcuts_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("open check.bin") << "open1"
                                    << "Ctrl+O";
    QTest::newRow("open a location file") << "otkl"
                                          << "Ctrl+L";
    QTest::newRow("map") << "mapItem"
                         << "Ctrl+M";
    QTest::newRow("about") << "opr"
                           << "F1";
}

void KeyboardTest::menuItemsHaveTheirShortcuts() {
    QFETCH(QString, item);
    QFETCH(QString, shortcut);
    KeyboardFixture f;
    // In any language: the captions change, the shortcuts stay.
    clickOption(f.window, "Option10");
    auto* action = f.get<QAction>(item);
    // The menu shows the action's shortcut beside its caption.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);

    const QKeySequence keys(shortcut, QKeySequence::PortableText);
    f.get<QLineEdit>("Text3(0)")->setFocus();
    QTest::keySequence(&f.window, keys);
    if (item == QLatin1String("open1")) {
        QCOMPARE(f.offeredLast.size(), std::size_t(2)); // the fixture's open, then the key
    } else if (item == QLatin1String("otkl")) {
        QCOMPARE(f.offeredLastLocation.size(), std::size_t(1));
    } else if (item == QLatin1String("mapItem")) {
        auto* map = f.window.findChild<MapWindow*>("mapWindow");
        QVERIFY(map && map->isVisible());
        map->close();
    } else {
        QWidget* about = visibleTopLevel("frmAbout");
        QVERIFY(about);
        about->close();
    }
}

void KeyboardTest::aboutWindowTakesTheKeyboard_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<int>("key");
    QTest::newRow("F1, Enter") << false << int(Qt::Key_Return);
    QTest::newRow("F1, Esc") << false << int(Qt::Key_Escape);
    QTest::newRow("menu, Enter") << true << int(Qt::Key_Return);
    QTest::newRow("menu, Esc") << true << int(Qt::Key_Escape);
}

// The keys go where the keyboard sends them, to the focused control of the active
// window: the About window must have taken the focus from the main window, where Enter
// in the go-to box would run Go to.
void KeyboardTest::aboutWindowTakesTheKeyboard() {
    QFETCH(bool, byMenu);
    QFETCH(int, key);
    KeyboardFixture f;
    auto* goTo = f.get<QLineEdit>("Text5");
    goTo->setText(QStringLiteral("4"));
    goTo->setFocus();
    if (byMenu) {
        f.get<QAction>("opr")->trigger();
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    }
    QWidget* about = visibleTopLevel("frmAbout");
    QVERIFY(about);
    QTRY_COMPARE(QApplication::activeWindow(), about);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == about);
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QTRY_VERIFY(!visibleTopLevel("frmAbout"));
    QCOMPARE(f.shownIndex(), QStringLiteral("0"));
}

void KeyboardTest::tabFollowsTheWindowsGroups() {
    KeyboardFixture f;
    // The frame of the client area each stop lies in, in the order Tab visits them.
    const auto outerFrame = [&](QWidget* w) {
        while (w->parentWidget() != f.window.centralWidget()) {
            w = w->parentWidget();
        }
        return w->objectName();
    };
    // The window opens with the focus in Add's X box, the first stop.
    QWidget* first = f.get<QWidget>("Text10");
    QCOMPARE(QApplication::focusWidget(), first);
    QStringList stops{first->objectName()};
    QStringList frames{outerFrame(first)};
    for (int k = 0; k < 200; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == first) {
            break;
        }
        stops << now->objectName();
        if (frames.back() != outerFrame(now)) {
            frames << outerFrame(now);
        }
    }
    // Each group once, in this order: Add (its options, Frame9, between its boxes and its
    // button), the point on show and its grid, then the right column from the top.
    QCOMPARE(frames, QStringList({"Frame8", "Frame9", "Frame8", "Frame1", "Frame4", "Frame2",
                                  "Frame3", "Frame5"}));
    const auto at = [&](const char* name) { return stops.indexOf(QLatin1String(name)); };
    // Add as a route is typed: X, Y, Z, the selected type, the selected route position,
    // Add; then the proximity search's range and Find. Of a group of options Tab visits
    // the selected one.
    QCOMPARE(stops.mid(0, 9), QStringList({"Text10", "Text11", "Text12", "Option4", "Option1",
                                           "Command2", "Text14", "Command6", "Text2(0)"}));
    QCOMPARE(stops.mid(at("Text2(0)"), 3), QStringList({"Text2(0)", "Text3(0)", "Command9"}));
    QVERIFY(at("nen6") < at("VScroll1") && at("VScroll1") < at("Command5(0)"));
    // The grid row by row: point 0's two link rows, then nothing of the empty rows.
    QCOMPARE(stops.mid(at("Command5(0)"), 9),
             QStringList({"Command5(0)", "Command11(0)", "Text8(0)", "Command12(0)", "Command5(1)",
                          "Command11(1)", "Text8(1)", "Command12(1)", "Option9"}));
    QCOMPARE(stops.mid(at("Option9")),
             QStringList({"Option9", "Command1", "Text5", "Command3", "Text7", "Combo1", "Command4",
                          "List1"}));
    // Backtab walks the same way back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), stops.back());

    // An empty row's box still takes a click, and gives the Tab order back once its row
    // shows a link.
    auto* emptyBox = f.get<QLineEdit>("Text8(2)");
    QTest::mouseClick(emptyBox, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), emptyBox);
    f.open(f.files.write(
        "three-links.bin",
        buildFile({{point(0), {{1, 1, 1.0f}, {1, 1, 2.0f}, {1, 1, 3.0f}}}, {point(1), {}}})));
    f.get<QWidget>("Command12(1)")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.get<QWidget>("Command5(2)"));
}

void KeyboardTest::aRouteIsTypedWithTheKeysAlone() {
    KeyboardFixture f;
    const auto type = [](const QString& text) {
        QWidget* box = QApplication::focusWidget();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    const auto tab = [](Qt::Key key = Qt::Key_Tab) {
        QTest::keyClick(QApplication::focusWidget(), key);
    };
    // The route's Start: typed from where the window puts the focus, Add reached by Tab.
    type("15");
    tab();
    type("1");
    tab();
    type("7");
    tab();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option4"));
    tab();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option1"));
    tab();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("7"));
    // Back to X the same way: the route option now on show is Middle.
    for (const char* stop : {"Option2", "Option4", "Text12", "Text11", "Text10"}) {
        tab(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(stop));
    }
    type("25");
    tab();
    tab();
    type("9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("8"));
    // From the location list, where a place is picked, the next stop is Add's X.
    f.get<QWidget>("List1")->setFocus();
    tab();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Text10"));
}

void KeyboardTest::ctrlEnterAddsFromAnywhere_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("Add's Z box, Ctrl+Return") << "Text12" << int(Qt::Key_Return);
    QTest::newRow("the point's Y box, Ctrl+Enter") << "Text3(0)" << int(Qt::Key_Enter);
    QTest::newRow("a route option") << "Option1" << int(Qt::Key_Return);
    QTest::newRow("the scroll bar") << "VScroll1" << int(Qt::Key_Return);
}

void KeyboardTest::ctrlEnterAddsFromAnywhere() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    KeyboardFixture f;
    f.typeCoordinates("25", "1", "2");
    f.press(focus, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("7"));
    QCOMPARE(f.shownIndex(), QStringLiteral("3"));
    QVERIFY(!f.get<QRadioButton>("Option1")->isEnabled()); // a Start step, as a click runs it
}

void KeyboardTest::clickOnTheScrollBarLeavesTheFocus() {
    KeyboardFixture f;
    auto* box = f.get<QLineEdit>("Text5");
    box->setFocus();
    auto* browser = f.get<QScrollBar>("VScroll1");
    // The right arrow at the bar's end.
    QTest::mouseClick(browser, Qt::LeftButton, {},
                      QPoint(browser->width() - 4, browser->height() / 2));
    QCOMPARE(f.shownIndex(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), box);
}

QTEST_MAIN(KeyboardTest)
#include "keyboard.moc"
