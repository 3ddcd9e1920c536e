// The main window as it starts: its states, and the places, looks and stacking that
// matter to the person using it.

#include "support/file_dialogs.h"
#include "support/window_fixtures.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

// Draws the widget into an image and reads one pixel, so the result includes style and palette.
// The position counts image pixels, which are finer than widget coordinates when the device pixel
// ratio is above 1.
QColor pixelOf(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
}

} // namespace

// Every test builds its own window, so the tests do not depend on their order. Controls are looked
// up by object name, and a renamed control makes its checks fail at run time, not at compile time.
// As a rule, checks that need real stacking, clicks or menu height show the window first, while
// those on properties do without.
class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void startsWithTitleAndNothingToBrowse();
    void startsWithEmptyBoxesButTheSearchRange();
    void clientAreaIsFixedUnderTheMenuBar();
    void menusCarryTheirNamesAndTheDisabledSeparator();
    void designSelectionsOfTheOptions();
    void optionIndicatorsFitTheirRows();
    void linkGridRowsStepSixteenPixels_data();
    void linkGridRowsStepSixteenPixels();
    void countAndLanguageLieAboveTheFramesBelow();
    void frame7HidesTheRouteOptionsWhenShown();
    void coloursAreExactOnScreen_data();
    void coloursAreExactOnScreen();
    void saveButtonsCarryTheirOwnCursor();
    void dialogTitleFollowsTheLanguage();
    void openDialogOffersCheckBinFilesAndKeepsTheLastChoice();
};

void MainWindowTest::startsWithTitleAndNothingToBrowse() {
    WindowFixture f;
    QCOMPARE(f.window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Trovela 1.3"));
    QVERIFY(!f.get<QScrollBar>("VScroll1")->isEnabled());
    QVERIFY(!f.get<QComboBox>("Combo1")->isEnabled());
    // All sixteen rows of the grid are checked: the three buttons of a row are off while no
    // document is open, but its Text8 box stays enabled.
    for (int r = 0; r < 16; ++r) {
        for (const char* base : {"Command5", "Command11", "Command12"}) {
            QVERIFY2(!f.get<QPushButton>(rowName(base, r))->isEnabled(),
                     qPrintable(rowName(base, r)));
        }
        QVERIFY(f.get<QLineEdit>(rowName("Text8", r))->isEnabled());
    }
    QVERIFY(f.get<QLabel>("Label1(0)")->text().isEmpty());
    QVERIFY(f.get<QLabel>("Label9")->text().isEmpty());
    QVERIFY(!f.window.editor().hasDocument());
}

void MainWindowTest::startsWithEmptyBoxesButTheSearchRange() {
    WindowFixture f;
    const auto boxes = f.window.findChildren<QLineEdit*>();
    // The lower bound of 34 boxes keeps the loop below from passing merely because it found few
    // boxes or none.
    QVERIFY(boxes.size() >= 16 + 12 + 6);
    for (QLineEdit* box : boxes) {
        // The search range is the one box with a starting value. A box without an object name is
        // passed over, as it cannot be told which control it belongs to.
        if (box->objectName() == QLatin1String("Text14")) {
            QCOMPARE(box->text(), QStringLiteral("10"));
        } else if (!box->objectName().isEmpty()) {
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        }
    }
    QCOMPARE(f.get<QLineEdit>("Text7")->maxLength(), 5);
    // Nine characters is also the width of a coordinate field copied from the location list, so a
    // picked field fits without being cut.
    QCOMPARE(f.get<QLineEdit>("Text10")->maxLength(), 9);
    QCOMPARE(f.get<QLineEdit>("Text14")->maxLength(), 2);
    QVERIFY(f.get<QLineEdit>("Text6(0)")->isReadOnly());
    QVERIFY(!f.get<QLineEdit>("Text3(0)")->isReadOnly());
    QCOMPARE(f.get<QComboBox>("Combo1")->currentIndex(), -1);
}

void MainWindowTest::clientAreaIsFixedUnderTheMenuBar() {
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QWidget* client = f.window.centralWidget();
    QCOMPARE(client->size(), QSize(639, 478));
    QCOMPARE(client->y(), f.window.menuBar()->height());
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    QCOMPARE(f.window.minimumSize(), f.window.maximumSize());
    // Offsets are relative to the containing frame: a grid control sits at
    // Frame4 (192, 16) plus its place in the frame.
    auto* lastTarget = f.get<QPushButton>("Command5(15)");
    QCOMPARE(lastTarget->parentWidget()->objectName(), QStringLiteral("Frame4"));
    // The row step is 16, so row 15 lies 240 below row 0: x is 192 + 8 = 200 and y is 16 + 24 +
    // 240 = 280 in the client area.
    QCOMPARE(lastTarget->mapTo(client, QPoint(0, 0)), QPoint(192 + 8, 16 + 24 + 16 * 15));
    // The name says vertical, but the browser's scroll bar lies flat: 177 wide and 17 high.
    QCOMPARE(f.get<QScrollBar>("VScroll1")->orientation(), Qt::Horizontal);
    QCOMPARE(f.get<QScrollBar>("VScroll1")->geometry(), QRect(8, 256, 177, 17));
    // Frames inside frames: Option4 lies in Frame11 inside Frame9.
    QCOMPARE(f.get<QRadioButton>("Option4")->mapTo(client, QPoint(0, 0)),
             QPoint(0 + 8 + 8, 360 + 16 + 17));
}

void MainWindowTest::menusCarryTheirNamesAndTheDisabledSeparator() {
    WindowFixture f;
    const auto menus = f.window.menuBar()->actions();
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus[0]->menu()->objectName(), QStringLiteral("file"));
    QCOMPARE(menus[1]->menu()->objectName(), QStringLiteral("edit"));
    QCOMPARE(menus[2]->menu()->objectName(), QStringLiteral("view"));
    QCOMPARE(menus[3]->menu()->objectName(), QStringLiteral("help"));
    QStringList items;
    for (QAction* action : menus[0]->menu()->actions()) {
        items << action->objectName();
    }
    QCOMPARE(items, QStringList({"open1", "zzzzz", "otkl"}));
    auto* separator = f.get<QAction>("zzzzz");
    // The line in the file menu is drawn by the item's own text, and the item is disabled so that
    // it cannot be chosen. The edit menu's separator, checked further down, is a real Qt
    // separator.
    QCOMPARE(separator->text(), QStringLiteral("____________"));
    QVERIFY(!separator->isEnabled());
    QVERIFY(f.get<QAction>("open1")->isEnabled());
    // Nothing to undo or redo before a file is open, and no point to delete or link;
    // the structural edits stand below a separator.
    QCOMPARE(menus[1]->menu()->actions(),
             QList<QAction*>({f.get<QAction>("undo"), f.get<QAction>("redo"),
                              f.get<QAction>("editSeparator"), f.get<QAction>("deletePoint"),
                              f.get<QAction>("addLink"), f.get<QAction>("deleteLinks"),
                              f.get<QAction>("movePoint"),
                              f.get<QAction>("endRoute"), f.get<QAction>("selectionSeparator"),
                              f.get<QAction>("deleteSelected"), f.get<QAction>("setSelectedY"),
                              f.get<QAction>("deleteLinksAmong"), f.get<QAction>("makeTwoWay")}));
    QVERIFY(f.get<QAction>("editSeparator")->isSeparator());
    QCOMPARE(f.get<QAction>("movePoint")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    // Every item of the edit menu that acts on points or links is listed but endRoute; a new one
    // of that kind belongs here if it needs a document.
    for (const char* item : {"undo", "redo", "deletePoint", "addLink", "deleteLinks", "movePoint",
                             "deleteSelected", "setSelectedY", "deleteLinksAmong", "makeTwoWay"}) {
        QVERIFY2(!f.get<QAction>(item)->isEnabled(), item);
    }
    QCOMPARE(menus[2]->menu()->actions(), QList<QAction*>({f.get<QAction>("mapItem")}));
    QCOMPARE(menus[3]->menu()->actions(), QList<QAction*>({f.get<QAction>("opr")}));
}

void MainWindowTest::designSelectionsOfTheOptions() {
    WindowFixture f;
    QVERIFY(f.get<QRadioButton>("Option4")->isChecked());
    QVERIFY(f.get<QRadioButton>("Option1")->isChecked());
    // The three groups are independent: one selection in each.
    int checked = 0;
    for (int i = 1; i <= 10; ++i) {
        checked += f.get<QRadioButton>(QStringLiteral("Option%1").arg(i))->isChecked();
    }
    QCOMPARE(checked, 3);
    QCOMPARE(f.get<QRadioButton>("Option7")->text(), QStringLiteral("Н.Т."));
    QCOMPARE(f.get<QLabel>("Label3")->text(), QStringLiteral("X"));
}

void MainWindowTest::optionIndicatorsFitTheirRows() {
    // Several options are only 13 pixels high: their round indicator must not be cut off.
    WindowFixture f;
    for (int i = 1; i <= 10; ++i) {
        auto* option = f.get<QRadioButton>(QStringLiteral("Option%1").arg(i));
        QStyleOptionButton look;
        look.initFrom(option);
        // initFrom takes over size, state and font from the widget but not the text, which belongs
        // to the button option and has to be set by hand.
        look.text = option->text();
        const QRect indicator =
            option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &look, option);
        QVERIFY2(option->rect().contains(indicator), qPrintable(option->objectName()));
    }
}

void MainWindowTest::linkGridRowsStepSixteenPixels_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("row");
    QTest::addColumn<QRect>("place");
    QTest::newRow("first target") << "Command5" << 0 << QRect(8, 24, 49, 15);
    // Within the frame a row's y is its y in row 0 plus 16 times the row number: 24 + 16 * 15 =
    // 264 here, and 24 + 16 * 7 = 136 for the next line.
    QTest::newRow("last target") << "Command5" << 15 << QRect(8, 264, 49, 15);
    QTest::newRow("edit row 7") << "Command11" << 7 << QRect(61, 136, 15, 15);
    QTest::newRow("distance row 3") << "Text8" << 3 << QRect(88, 72, 87, 14);
    QTest::newRow("last save") << "Command12" << 15 << QRect(179, 264, 15, 15);
}

void MainWindowTest::linkGridRowsStepSixteenPixels() {
    QFETCH(QString, base);
    QFETCH(int, row);
    QFETCH(QRect, place);
    WindowFixture f;
    QCOMPARE(f.get<QWidget>(rowName(qPrintable(base), row))->geometry(), place);
}

void MainWindowTest::countAndLanguageLieAboveTheFramesBelow() {
    // Frame1, Frame3 and Frame4 begin at y = 16, inside Frame2: the count and the
    // language options must still be seen and clicked there.
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QWidget* client = f.window.centralWidget();
    for (const char* name : {"Label2", "Label1(0)", "Option9", "Option8", "Option10"}) {
        QWidget* control = f.get<QWidget>(name);
        // The point lies just above the lower edge of the control, the part that reaches into the
        // frames below. childAt returns the topmost visible child there, so a frame stacked over
        // the control would be returned in its place.
        const QPoint lowEdge =
            control->mapTo(client, QPoint(control->width() / 2, control->height() - 2));
        QVERIFY2(client->childAt(lowEdge) == control, name);
    }
    auto* english = f.get<QRadioButton>("Option8");
    // The click lands low on the option, in the same strip near the edge. Checking Option8 must
    // also clear Option9, since the language options exclude each other.
    QTest::mouseClick(english, Qt::LeftButton, {}, QPoint(6, english->height() - 2));
    QVERIFY(english->isChecked());
    QVERIFY(!f.get<QRadioButton>("Option9")->isChecked());
}

void MainWindowTest::frame7HidesTheRouteOptionsWhenShown() {
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    auto* cover = f.get<QGroupBox>("Frame7");
    auto* options = f.get<QGroupBox>("Frame10");
    // isHidden tells whether the frame itself was hidden. isVisible would also be false just
    // because a parent is not shown.
    QVERIFY(cover->isHidden());
    QCOMPARE(cover->geometry(), options->geometry());
    QCOMPARE(cover->parentWidget(), options->parentWidget());
    auto* middle = f.get<QRadioButton>("Option2");
    const QPoint onMiddle = middle->mapTo(cover->parentWidget(), QPoint(4, 4));
    // childAt skips hidden widgets, so Option2 is found through the hidden cover. Once shown, the
    // cover has the same parent and place and must lie above Frame10 to be returned instead.
    QCOMPARE(cover->parentWidget()->childAt(onMiddle), middle);
    cover->show();
    QCOMPARE(cover->parentWidget()->childAt(onMiddle), cover);
}

void MainWindowTest::coloursAreExactOnScreen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("save Y") << "Command9" << QColor(137, 215, 111);
    QTest::newRow("add") << "Command2" << QColor(137, 215, 111);
    QTest::newRow("nen1") << "nen1" << QColor(255, 224, 192);
    QTest::newRow("nen6") << "nen6" << QColor(192, 255, 192);
    QTest::newRow("search range") << "Text14" << QColor(224, 224, 224);
    QTest::newRow("dark strip") << "Shape1" << QColor(64, 64, 64);
}

void MainWindowTest::coloursAreExactOnScreen() {
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // The colours must match exactly, so a style that shades a button's face or blends its
    // background would fail here.
    QCOMPARE(pixelOf(f.get<QWidget>(name), QPoint(3, 3)), colour);
}

void MainWindowTest::saveButtonsCarryTheirOwnCursor() {
    WindowFixture f;
    for (const char* name : {"Command9", "Command8", "Command7", "Command10"}) {
        const QCursor cursor = f.get<QPushButton>(name)->cursor();
        // BitmapCursor is the shape Qt reports for a cursor made from a picture, so a button left
        // with a standard cursor fails before the size is looked at.
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    }
    // An ordinary button keeps the arrow, which shows that the picture is not set for all buttons
    // alike.
    QCOMPARE(f.get<QPushButton>("Command2")->cursor().shape(), Qt::ArrowCursor);
}

void MainWindowTest::dialogTitleFollowsTheLanguage() {
    // The language is passed as a letter, so all three titles can be checked without a window or a
    // change of language.
    QCOMPARE(checkBinDialogTitle('r'), QStringLiteral("Загрузить файл check.bin"));
    QCOMPARE(checkBinDialogTitle('e'), QStringLiteral("Open check.bin"));
    QCOMPARE(checkBinDialogTitle('f'), QStringLiteral("Ouvrir un check.bin"));
}

void MainWindowTest::openDialogOffersCheckBinFilesAndKeepsTheLastChoice() {
    TempFolder folder;
    const auto path = folder.write("check.bin", buildFile({{point(1), {}}}));
    const QString chosen = QString::fromStdString(path.string());
    // The window is built without the fixture, and the menu action brings up the real file dialog,
    // which the helper answers with the path.
    MainWindow window(folder.root());

    const auto first =
        answerFileDialogs(chosen, [&window] { child<QAction>(window, "open1")->trigger(); });
    // Checked first, because the recorded title, filters and mode say nothing if no dialog came
    // up.
    QVERIFY(first.shown > 0);
    QCOMPARE(first.title, QStringLiteral("Open check.bin"));
    QCOMPARE(first.filters, QStringList{QStringLiteral("(check.bin) (*.bin)")});
    QVERIFY(first.detailsHidden); // the filter reads "(check.bin)"
    QCOMPARE(first.mode, QFileDialog::ExistingFile);
    QCOMPARE(window.editor().documentPath(), path);

    const auto second =
        answerFileDialogs(QString(), [&window] { child<QAction>(window, "open1")->trigger(); });
    QVERIFY(second.shown > 0);
    // The second dialog comes up with the earlier file already selected, although it is then
    // cancelled.
    QCOMPARE(second.selected, QStringList{chosen});
    // Cancelling leaves the open document alone, unlike the location list, whose file is closed
    // when its dialog is cancelled.
    QCOMPARE(window.editor().documentPath(), path);
}

// QTEST_MAIN supplies main with a QApplication, which must exist before any widget is built. The
// include below brings in the meta-object code for the class declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window.moc"
