// The four save buttons of the point on show, driven through the window: which
// boxes they read, how an untouched box keeps the stored float, and the N.P.
// save's message boxes.

#include "support/message_boxes.h"
#include "support/window_fixtures.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace trovela;
using namespace trovela::test;

namespace {

// Types into the boxes of one point, clicks a save button and compares the file on disk with the
// bytes expected. Each test makes a Session, which writes a fresh three-point file, opens it in a
// window and browses to point 1. Its original bytes are the baseline: a test copies them, patches
// the field that should change and compares whole files, so a stray write anywhere else fails too.
// Tests that depend on the locale must set it before making the Session.
const float oddY = std::nextafter(1.0f, 2.0f); // shown as "1"

/// Point 1 is the one the tests show; point 2 carries the N.P. number 7.
Bytes threePoints() {
    PointRecord p1 = point(2.0f, oddY, 0.1f);
    // The number that the "own number" row types back in.
    p1.np = 5;
    p1.nen31 = 9;
    p1.linkCount2 = 9;
    PointRecord p2 = point(3.0f);
    p2.np = 7;
    return buildFile({{point(1.0f), {}}, {p1, {{0, 1, 2.0f}}}, {p2, {}}});
}

// Offset of point 1 in the file: 8 bytes ahead of the records, then the 30 bytes of point 0, so
// its record takes bytes 38 to 67.
constexpr std::int64_t shown = 8 + 30;

// The fixture comes first because the file is written into its folder.
struct Session {
    WindowFixture f;
    std::filesystem::path path;
    Bytes original;

    // The order matters: the file must exist before it is opened, and be open before point 1 can
    // be browsed to.
    Session() {
        original = threePoints();
        path = f.files.write("check.bin", original);
        f.window.show();
        f.open(path);
        f.window.browseTo(1);
    }
    // Sends real key events, because setText() emits no textEdited and clears QLineEdit's modified
    // flag, so it would not pass for a user's edit. An empty text leaves the box cleared.
    void retype(const char* box, const QString& text) {
        auto* edit = f.get<QLineEdit>(box);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void click(const char* button) {
        QTest::mouseClick(f.get<QPushButton>(button), Qt::LeftButton);
    }
    // Decodes from the file, not from the window, so it shows what a save really wrote.
    PointRecord onDisk() const {
        const Bytes bytes = readBytes(path);
        return decodePoint(std::span<const std::uint8_t, 30>(bytes.data() + shown, 30));
    }
};

} // namespace

class FieldSaves : public QObject {
    Q_OBJECT
  private slots:
    // Runs after each test function and data row, even a failed one, so the French locale does not
    // leak into later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void untouchedBoxKeepsTheStoredFloat();
    void editedBoxIsReadInTheUsersLocale();
    void boxesThatDoNotConvertWriteNothing_data();
    void boxesThatDoNotConvertWriteNothing();
    void nenSaveIsTiedToTheZBox();
    void npSaveShowsItsBoxes_data();
    void npSaveShowsItsBoxes();
};

void FieldSaves::untouchedBoxKeepsTheStoredFloat() {
    Session s;
    QCOMPARE(s.f.get<QLineEdit>("Text3(0)")->text(), QString("1"));
    s.click("Command9");
    s.click("Command8");
    QCOMPARE(readBytes(s.path), s.original);
    // Typing the shown text again is an edit: it writes the number typed.
    s.retype("Text3(0)", "1");
    s.click("Command9");
    // The same "1" on show now stores exactly 1.0, where the untouched box left oddY in place.
    QCOMPARE(s.onDisk().y, 1.0f);
}

void FieldSaves::editedBoxIsReadInTheUsersLocale() {
    // Set ahead of the Session so that the window is built and filled under the French locale,
    // whose decimal sign is the comma.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    Session s;
    s.retype("Text4(0)", "-2,5");
    s.retype("Text2(0)", "999"); // X has no save: never written
    s.click("Command8");
    s.click("Command9");
    Bytes expected = s.original;
    // Z is the one field patched. The comparison therefore also shows that Command9 left the
    // untouched Y alone and that the 999 typed for X went nowhere.
    storeFloat32(expected.data() + shown + layout::pointZ, -2.5f);
    QCOMPARE(readBytes(s.path), expected);
}

void FieldSaves::boxesThatDoNotConvertWriteNothing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::newRow("Y emptied") << "Text3(0)"
                               << ""
                               << "Command9";
    QTest::newRow("Y letters") << "Text3(0)"
                               << "abc"
                               << "Command9";
    // Fits a double but not a float, whose largest value is about 3.4e38.
    QTest::newRow("Z beyond float32") << "Text4(0)"
                                      << "1e39"
                                      << "Command8";
    QTest::newRow("N.P. emptied") << "Text1(0)"
                                  << ""
                                  << "Command7";
    // One past 32767, the largest 16-bit signed value; the free number row below saves 32767
    // itself.
    QTest::newRow("N.P. 32768") << "Text1(0)"
                                << "32768"
                                << "Command7";
    // Would fit 16 bits, so this row pins the lower bound at 0.
    QTest::newRow("N.P. -1") << "Text1(0)"
                             << "-1"
                             << "Command7";
    // One past what the single byte of this field holds; 255 is saved in the next test.
    QTest::newRow("nen31 256") << "nen31"
                               << "256"
                               << "Command10";
    QTest::newRow("nen6 emptied") << "nen6"
                                  << ""
                                  << "Command10";
    QTest::newRow("nen1 letters") << "nen1"
                                  << "x"
                                  << "Command10";
}

void FieldSaves::boxesThatDoNotConvertWriteNothing() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, button);
    Session s;
    s.retype("nen2", "44"); // a valid edit in the same save must not land either
    s.retype(qPrintable(box), text);
    MessageBoxCloser closer;
    s.click(qPrintable(button));
    // A box that does not convert is refused silently, even by Command7, which reports its other
    // outcomes in a message box.
    QVERIFY(closer.seen().empty());
    QCOMPARE(readBytes(s.path), s.original);
}

void FieldSaves::nenSaveIsTiedToTheZBox() {
    Session s;
    s.retype("nen31", "255");
    // An empty Z box blocks the whole save, although nen31 holds a valid 255.
    s.retype("Text4(0)", "");
    s.click("Command10");
    QCOMPARE(readBytes(s.path), s.original);
    // Any number in Z would do here; nen31 still holds the 255 typed earlier, so the second click
    // can write it.
    s.retype("Text4(0)", "8");
    s.click("Command10");
    Bytes expected = s.original;
    expected[shown + layout::pointNen31] = 255;
    QCOMPARE(readBytes(s.path), expected); // Z itself is not saved by it
}

void FieldSaves::npSaveShowsItsBoxes_data() {
    QTest::addColumn<char>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("body");
    // Zero cannot mean "nothing", as it is a number that can be saved: the last row writes it.
    QTest::addColumn<int>("written"); // -1: nothing
    // The point's own current number counts as taken too, so saving it unchanged is refused.
    QTest::newRow("own number, English") << 'e' << "5"
                                         << "Point is exist"
                                         << "Put another number, please." << -1;
    QTest::newRow("another point's, Russian") << 'r' << "7"
                                              << "Точка уже существует"
                                              << "Пожалуйста, задайте другой номер." << -1;
    QTest::newRow("held, French") << 'f' << "7"
                                  << "Parcours deja utilise"
                                  << "Utilisez un autre numero." << -1;
    // The two free rows use the ends of the accepted range, 32767 and 0.
    QTest::newRow("free, English") << 'e' << "32767"
                                   << "Ok"
                                   << "" << 32767;
    QTest::newRow("free, Russian") << 'r' << "0"
                                   << "Точка записана"
                                   << "" << 0;
}

void FieldSaves::npSaveShowsItsBoxes() {
    QFETCH(char, language);
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QString, body);
    QFETCH(int, written);
    Session s;
    clickOption(s.f.window, languageOption(language));
    // Without the switch the captions would come in another language, so the row is skipped
    // instead of failing on its text.
    if (s.f.window.editor().languageCode() != language) {
        QSKIP("the language options are not wired in this build");
    }
    s.retype("Text1(0)", typed);
    MessageBoxCloser closer;
    s.click("Command7");
    const auto& boxes = closer.seen();
    // Guards the index below, since a mismatch returns from the test.
    QCOMPARE(int(boxes.size()), 1);
    QCOMPARE(boxes[0].caption, caption);
    QCOMPARE(boxes[0].text, body);
    QCOMPARE(boxes[0].buttons, 1);
    Bytes expected = s.original;
    // For a refused number the expected bytes stay the original ones, so the comparison proves
    // that nothing was written.
    if (written >= 0) {
        storeInt16(expected.data() + shown + layout::pointNp, std::int16_t(written));
    }
    QCOMPARE(readBytes(s.path), expected);
}

QTEST_MAIN(FieldSaves)
#include "field_saves.moc"
