// The link grid's editing in the window: the number-input dialog Vvod (its look,
// filter, OK, Cancel, the window system's close, and the keys that are no way out)
// and the row save.

#include "window/vvod.h"
#include "support/recording_feedback.h"
#include "support/window_fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace trovela;
using namespace trovela::test;

namespace {

// The smallest float above 1, about 1.00000012. Its box shows "1", so code that parsed the shown
// text would write exactly 1.0f and fail the comparisons below, which expect the stored bits back.
const float oddDistance = std::nextafter(1.0f, 2.0f); // "1" in seven digits

/// Nine points; point 1 (type -32766) has three links of different link types.
Bytes ninePoints() {
    std::vector<FixturePoint> points;
    for (int i = 0; i < 9; ++i) {
        points.push_back({point(float(10 * i)), {}});
    }
    // The point's type differs from the link types 21, 22 and 23, so a test can tell from one
    // saved link whether its own type was kept or the point's type was written over it.
    points[1].record.type = -32766;
    points[1].links = {{0, 21, oddDistance}, {2, 22, 7.25f}, {3, 23, 0.1f}};
    points[2].links = {{1, 31, 1.5f}};
    return buildFile(points);
}

// This comes to 278, where row 0 starts. Rows are 8 bytes apart, so row 2 starts at 294. The sum
// depends on ninePoints(): another point, or a link on point 0, would move it.
constexpr std::int64_t pointOneLinks = 8 + 30 * 9; // point 0 has no links

// Reads the file afresh on each call, so the tests compare what was really saved and not what the
// window holds. Rows 0 to 2 belong to point 1; row 3 would already be the link of point 2.
LinkRecord linkOnDisk(const std::filesystem::path& path, int row) {
    const Bytes bytes = readBytes(path);
    return decodeLink(std::span<const std::uint8_t, 8>(bytes.data() + pointOneLinks + 8 * row, 8));
}

/// The window with point 1 of ninePoints on show.
struct Session {
    WindowFixture f;
    std::filesystem::path path;
    // The file's bytes before any edit, the baseline for the checks that nothing, or just one
    // field, was written.
    Bytes original;
    RecordingFeedback feedback;

    Session() {
        original = ninePoints();
        path = f.files.write("check.bin", original);
        // Set before the file is opened and the tests act, so that beeps() counts from the start.
        // Refused values are expected to give one beep, an empty OK or a Cancel none.
        f.window.setFeedback(&feedback);
        f.window.show();
        f.open(path);
        f.window.browseTo(1);
    }

    // Goes through the row's own button, as a user would, and returns the dialog the window then
    // holds. Rows count from 0, as in linkOnDisk().
    Vvod* openDialog(int row) {
        QTest::mouseClick(f.get<QPushButton>(rowName("Command11", row)), Qt::LeftButton);
        return f.window.numberInput();
    }
    // Needs an open dialog, because numberInput() is dereferenced here and is null once the dialog
    // has been left. After an accepted OK, call openDialog() again before using this, type() or
    // clickOk().
    template <typename T> T* inDialog(const char* name) const {
        return child<T>(*f.window.numberInput(), name);
    }
    // The keys go straight to the box, whichever control has the focus.
    void type(const QString& keys) { QTest::keyClicks(inDialog<QLineEdit>("VvodText"), keys); }
    void clickOk() { QTest::mouseClick(inDialog<QPushButton>("Command1"), Qt::LeftButton); }
};

} // namespace

// Qt Test runs the private slots, and a test with a matching _data slot once per row of it. Every
// test that edits links builds its own Session, so no edit carries over into another test.
class LinkEditDialog : public QObject {
    Q_OBJECT
  private slots:
    void dialogLooksAndTexts_data();
    void dialogLooksAndTexts();
    void keyFilterLetsOnlyDigitsIn();
    void eachWayOutEnablesTheWindow_data();
    void eachWayOutEnablesTheWindow();
    void enterAndEscAreNoWayOut_data();
    void enterAndEscAreNoWayOut();
    void emptyOkDoesNothing();
    void okWritesTargetKeepingLinkTypeAndShowsTextAsTyped();
    void okWithEditedDistanceWritesBoth();
    void okWithBadValuesBeepsAndStays_data();
    void okWithBadValuesBeepsAndStays();
    void rowSaveWritesThePointTypeAsLinkType();
};

void LinkEditDialog::dialogLooksAndTexts_data() {
    QTest::addColumn<char>("language");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("r") << 'r' << QString("Введите новый номер точки назначения:")
                       << QString("Отмена");
    QTest::newRow("e") << 'e' << QString("Enter new number of arrival point:") << QString("Cancel");
    QTest::newRow("f uses the English texts")
        << 'f' << QString("Enter new number of arrival point:") << QString("Cancel");
}

void LinkEditDialog::dialogLooksAndTexts() {
    QFETCH(char, language);
    QFETCH(QString, prompt);
    QFETCH(QString, cancel);
    // Built directly, without a main window, since just the language letter matters here.
    Vvod dialog(language);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), QString("Vvod"));
    QCOMPARE(dialog.size(), QSize(256, 107));
    // The title is expected in Russian for all three rows; the language changes the prompt and the
    // Cancel caption.
    QCOMPARE(dialog.windowTitle(), QString("Ввод значения"));
    QCOMPARE(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool); // not in the taskbar
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!dialog.isModal());
    QCOMPARE(child<QLabel>(dialog, "Label1")->text(), prompt);
    QCOMPARE(child<QLabel>(dialog, "Label1")->geometry(), QRect(5, 16, 249, 25));
    QVERIFY(child<QLabel>(dialog, "Label1")->font().bold());
    auto* box = child<QLineEdit>(dialog, "VvodText");
    QCOMPARE(box->geometry(), QRect(80, 40, 97, 19));
    QVERIFY(box->text().isEmpty());
    QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(child<QPushButton>(dialog, "Command1")->text(), QString("OK"));
    QCOMPARE(child<QPushButton>(dialog, "Command1")->geometry(), QRect(40, 72, 81, 25));
    QCOMPARE(child<QPushButton>(dialog, "Command2")->text(), cancel);
    QCOMPARE(child<QPushButton>(dialog, "Command2")->geometry(), QRect(144, 72, 81, 25));
    QWidget* frame = child<QWidget>(dialog, "Frame1");
    QCOMPARE(frame->geometry(), QRect(0, 0, 256, 107));
    // The point (20, 64) is bare frame: below the prompt, which ends at y 41, left of the box,
    // which starts at x 80, and above the buttons at y 72. Moving a control over it would make
    // this read the wrong colour.
    QCOMPARE(frame->grab().toImage().pixelColor(20, 64), QColor(208, 239, 197));
}

void LinkEditDialog::keyFilterLetsOnlyDigitsIn() {
    Session s;
    QVERIFY(s.openDialog(1));
    auto* box = s.inDialog<QLineEdit>("VvodText");
    QTest::keyClick(box, Qt::Key_1);
    QTest::keyClick(box, Qt::Key_A, Qt::NoModifier);
    QTest::keyClick(box, 'a');
    QTest::keyClick(box, Qt::Key_2);
    QTest::keyClick(box, Qt::Key_Minus);
    QCOMPARE(box->text(), QString("12"));
    // Backspace is filtered out along with the letters and the minus, so both digits stay.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString("12"));
    // Keys that type nothing act as usual.
    QTest::keyClick(box, Qt::Key_Left);
    // Left has put the cursor between 1 and 2, so Delete removes the 2.
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QString("1"));
}

void LinkEditDialog::eachWayOutEnablesTheWindow_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("closed by the window system") << "close";
}

void LinkEditDialog::eachWayOutEnablesTheWindow() {
    QFETCH(QString, way);
    Session s;
    // A QPointer becomes null when the dialog is destroyed, which lets the test tell deletion from
    // mere hiding without touching a dangling pointer.
    QPointer<Vvod> dialog = s.openDialog(2);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The dialog is not modal. What blocks the main window is that it is disabled, so every way
    // out has to enable it again or the program would stay unusable.
    QVERIFY(!s.f.window.isEnabled());
    QVERIFY(dialog->isEnabled());
    // One pixel of slack covers the rounding when odd and even sizes are halved.
    QVERIFY(std::abs(dialog->frameGeometry().center().x() -
                     s.f.window.frameGeometry().center().x()) <= 1);
    QVERIFY(std::abs(dialog->frameGeometry().center().y() -
                     s.f.window.frameGeometry().center().y()) <= 1);

    // Typed before all three ways out, so that Cancel and the close are shown to discard a valid
    // value and not just an empty box.
    s.type("5");
    if (way == "OK") {
        s.clickOk();
    } else if (way == "Cancel") {
        QTest::mouseClick(s.inDialog<QPushButton>("Command2"), Qt::LeftButton);
    } else {
        dialog->close();
    }
    QVERIFY(s.f.window.isEnabled());
    // The window lets go of the dialog at once, while the object itself may live until events are
    // handled; hence the retrying check that follows.
    QVERIFY(s.f.window.numberInput() == nullptr);
    QTRY_VERIFY(dialog.isNull()); // unloaded, not hidden
    const bool written = way == "OK";
    // After OK the expected file is the original with 5 stored at byte 278 + 16 = 294, the target
    // of row 2. Comparing whole files also proves that no other byte changed.
    QCOMPARE(readBytes(s.path), written ? [&] {
        Bytes b = s.original;
        storeInt16(b.data() + pointOneLinks + 16, 5);
        return b;
    }()
                                        : s.original);
    // Row 2 pointed to 3 in ninePoints(), so 3 must still show when nothing was written.
    QCOMPARE(s.f.get<QPushButton>("Command5(2)")->text(), QString(written ? "5" : "3"));

    // The next opening starts from an empty box.
    QVERIFY(s.openDialog(2));
    QVERIFY(s.inDialog<QLineEdit>("VvodText")->text().isEmpty());
    QVERIFY(!s.f.window.isEnabled());
    QTest::mouseClick(s.inDialog<QPushButton>("Command2"), Qt::LeftButton);
    QVERIFY(s.f.window.isEnabled());
    QCOMPARE(s.feedback.beeps(), 0);
}

void LinkEditDialog::enterAndEscAreNoWayOut_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the box") << "VvodText";
    QTest::newRow("on OK") << "Command1";
    QTest::newRow("on Cancel") << "Command2";
}

void LinkEditDialog::enterAndEscAreNoWayOut() {
    QFETCH(QString, focus);
    Session s;
    QPointer<Vvod> dialog = s.openDialog(2);
    QVERIFY(dialog);
    // A valid number is waiting in the box, so a key that wrongly triggered OK would change the
    // file and be caught below.
    s.type("5");
    auto* focused = s.inDialog<QWidget>(qPrintable(focus));
    focused->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(focused, key);
    }
    QTest::qWait(20); // a close would delete the dialog once the events are handled
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(s.f.window.numberInput(), dialog.data());
    QVERIFY(!s.f.window.isEnabled());
    QCOMPARE(s.inDialog<QLineEdit>("VvodText")->text(), QString("5"));
    QCOMPARE(readBytes(s.path), s.original);
    QCOMPARE(s.feedback.beeps(), 0);
    // The buttons are the ways out.
    s.clickOk();
    QVERIFY(s.f.window.isEnabled());
    QCOMPARE(linkOnDisk(s.path, 2).target, std::int16_t(5));
}

// An empty box is not treated as a bad value: OK neither beeps nor closes, unlike the refusals in
// okWithBadValuesBeepsAndStays().
void LinkEditDialog::emptyOkDoesNothing() {
    Session s;
    QPointer<Vvod> dialog = s.openDialog(0);
    s.clickOk();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!s.f.window.isEnabled());
    QCOMPARE(readBytes(s.path), s.original);
    QCOMPARE(s.feedback.beeps(), 0);
    QTest::mouseClick(s.inDialog<QPushButton>("Command2"), Qt::LeftButton);
}

void LinkEditDialog::okWritesTargetKeepingLinkTypeAndShowsTextAsTyped() {
    Session s;
    s.openDialog(0);
    s.type("007");
    s.clickOk();
    // Written as 7 with the distance left exactly as stored and the link type kept.
    LinkRecord written = linkOnDisk(s.path, 0);
    QCOMPARE(written, (LinkRecord{7, 21, oddDistance}));
    QCOMPARE(linkOnDisk(s.path, 1), (LinkRecord{2, 22, 7.25f}));
    auto* target = s.f.get<QPushButton>("Command5(0)");
    QCOMPARE(target->text(), QString("007"));
    // The button keeps the text as typed, yet following the link must lead to point 7, so the jump
    // works by number and not by the caption "007".
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(s.f.get<QLabel>("Label8(0)")->text(), QString("7"));
}

void LinkEditDialog::okWithEditedDistanceWritesBoth() {
    Session s;
    // The distance is edited first, because the main window is disabled while the dialog is open.
    // OK then saves the row's edited distance together with the new target, and 0 is a valid
    // target.
    auto* distance = s.f.get<QLineEdit>("Text8(2)");
    distance->selectAll();
    QTest::keyClicks(distance, "12.5");
    s.openDialog(2);
    s.type("0");
    s.clickOk();
    QCOMPARE(linkOnDisk(s.path, 2), (LinkRecord{0, 23, 12.5f}));
}

void LinkEditDialog::okWithBadValuesBeepsAndStays_data() {
    QTest::addColumn<QString>("typed");
    // Since empty already means untouched, "-" stands for a box that the test clears and leaves
    // empty.
    QTest::addColumn<QString>("distance"); // empty: left as shown
    QTest::newRow("target above 32767") << "40000"
                                        << "";
    QTest::newRow("distance not a number") << "4"
                                           << "abc";
    QTest::newRow("distance emptied") << "4"
                                      << "-";
    // The largest float is about 3.4e38, so 1e39 parses as a number but does not fit. The target 4
    // is valid in the three distance rows, which leaves the distance as the sole cause of refusal.
    QTest::newRow("distance beyond float32") << "4"
                                             << "1e39";
}

void LinkEditDialog::okWithBadValuesBeepsAndStays() {
    QFETCH(QString, typed);
    QFETCH(QString, distance);
    Session s;
    if (!distance.isEmpty()) {
        auto* box = s.f.get<QLineEdit>("Text8(1)");
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        if (distance != "-") {
            QTest::keyClicks(box, distance);
        }
    }
    QPointer<Vvod> dialog = s.openDialog(1);
    s.type(typed);
    s.clickOk();
    QCOMPARE(s.feedback.beeps(), 1);
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!s.f.window.isEnabled());
    // A refusal is all or nothing: a good target is not saved when the distance is bad.
    QCOMPARE(readBytes(s.path), s.original);
    QCOMPARE(s.f.get<QPushButton>("Command5(1)")->text(), QString("2"));
    QTest::mouseClick(s.inDialog<QPushButton>("Command2"), Qt::LeftButton);
    QVERIFY(s.f.window.isEnabled());
}

// The row's save button replaces the link type with the type of the point on show, -32766, whereas
// the dialog's OK keeps the link's own type.
void LinkEditDialog::rowSaveWritesThePointTypeAsLinkType() {
    Session s;
    // Row 0 with its distance left as shown: the stored float, not "1" read back.
    QTest::mouseClick(s.f.get<QPushButton>("Command12(0)"), Qt::LeftButton);
    QCOMPARE(linkOnDisk(s.path, 0), (LinkRecord{0, -32766, oddDistance}));
    // Row 1 with an edited distance, in a locale with the decimal comma.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* box = s.f.get<QLineEdit>("Text8(1)");
    box->selectAll();
    QTest::keyClicks(box, "2,5");
    QTest::mouseClick(s.f.get<QPushButton>("Command12(1)"), Qt::LeftButton);
    // Restored before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave the French locale set for whatever runs next.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(linkOnDisk(s.path, 1), (LinkRecord{2, -32766, 2.5f}));
    QCOMPARE(linkOnDisk(s.path, 2), (LinkRecord{3, 23, 0.1f}));
    // The row saved last is still reported as the edited one after its save.
    QCOMPARE(s.f.window.editor().editedLinkRow(), 1);
}

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(LinkEditDialog)
#include "link_edit_dialog.moc"
