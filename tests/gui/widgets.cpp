// The window's number reader and writer and the digit-only key filter.

#include "widgets/widgets.h"

#include "support/window_fixtures.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <optional>

using namespace trovela;
using namespace trovela::test;

// QTest keeps the values of data columns by meta type, so the optional has to be declared as one,
// outside any namespace, before a column can use it.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
// Fixed locales, so the expected texts do not depend on the settings of the machine that runs the
// tests.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);
const QLocale french(QLocale::French, QLocale::France);
} // namespace

class MainWindowWidgets : public QObject {
    Q_OBJECT
  private slots:
    // The tests of numbers set the process-wide default locale; this puts the C locale back before
    // the next test or data row.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void readNumber_data();
    void readNumber();
    void formatFloat_data();
    void formatFloat();
    void digitOnlyFilterDropsEveryOtherTypedCharacter();
    void digitOnlyFilterLetsEditingKeysAct();
    void graphicButtonNarrowsAWordTooWideForIt();
};

void MainWindowWidgets::readNumber_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");
    // An empty optional stands for text that is not taken as a number. Group separators are
    // refused and not skipped: German "1.000" gives neither 1000 nor 1, while a comma counts as
    // the decimal sign even in English, so "2,5" is 2.5 there.
    const std::optional<double> none;
    QTest::newRow("integer") << english << "3" << std::optional(3.0);
    QTest::newRow("blanks around") << english << "  -2.5 " << std::optional(-2.5);
    QTest::newRow("English comma as decimal") << english << "2,5" << std::optional(2.5);
    QTest::newRow("English group separator") << english << "1,234.5" << none;
    QTest::newRow("exponent") << english << "1e3" << std::optional(1000.0);
    QTest::newRow("empty") << english << "   " << none;
    QTest::newRow("letters") << english << "12a" << none;
    QTest::newRow("German comma") << german << "2,5" << std::optional(2.5);
    QTest::newRow("German point is a group separator") << german << "2.5" << none;
    QTest::newRow("German thousands") << german << "1.000" << none;
    QTest::newRow("French comma") << french << "-0,75" << std::optional(-0.75);
}

void MainWindowWidgets::readNumber() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    // readNumber is given only the text and takes the locale from the default, so the default must
    // be set first.
    QLocale::setDefault(locale);
    // The namespace is needed: inside the class, the plain name would find the test slot and not
    // the function under test.
    QCOMPARE(trovela::readNumber(text), expected);
}

void MainWindowWidgets::formatFloat_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    // Seven significant digits are kept: 1234.5678 rounds to 1234.568. A whole number of seven
    // digits still stands as it is, but 12345678 has eight and turns into 1.234568E+07.
    QTest::newRow("seven digits") << english << 1234.5678f << "1234.568";
    QTest::newRow("short") << english << 0.1f << "0.1";
    QTest::newRow("no group separator") << english << 1234567.0f << "1234567";
    QTest::newRow("beyond seven digits") << english << 12345678.0f << "1.234568E+07";
    QTest::newRow("negative zero") << english << -0.0f << "0";
    QTest::newRow("German decimal comma") << german << -2.25f << "-2,25";
    QTest::newRow("German no group separator") << german << 98765.5f << "98765,5";
}

void MainWindowWidgets::formatFloat() {
    QFETCH(QLocale, locale);
    QFETCH(float, value);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(trovela::formatFloat(value), text);
}

void MainWindowWidgets::digitOnlyFilterDropsEveryOtherTypedCharacter() {
    WindowFixture f;
    auto* box = f.get<QLineEdit>("Text7");
    // Sent as key events because the filter works on typing; text put in with setText does not
    // pass through it.
    QTest::keyClicks(box, "1a2-3 .,+4");
    QCOMPARE(box->text(), QStringLiteral("1234"));
    // Backspace and Enter type characters too, and are dropped like the rest.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QStringLiteral("1234"));
    // The box holds four digits, so the 5 still fits and the 6 is dropped.
    QTest::keyClicks(box, "56");
    QCOMPARE(box->text(), QStringLiteral("12345")); // at most five characters
}

void MainWindowWidgets::digitOnlyFilterLetsEditingKeysAct() {
    WindowFixture f;
    auto* box = f.get<QLineEdit>("Text7");
    QTest::keyClicks(box, "123");
    // Left, Delete and Home type no character, so the filter lets them through. The cursor goes
    // between 2 and 3, the 9 makes 1293, and Delete then takes the 3 after it.
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClicks(box, "9");
    QCOMPARE(box->text(), QStringLiteral("1293"));
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("129"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("29"));
}

void MainWindowWidgets::graphicButtonNarrowsAWordTooWideForIt() {
    // Command6 in French: the fallback faces run wider than the caption was fitted to.
    GraphicButton button(QStringLiteral("Rechercher"));
    button.setFont(controlFont({}));
    button.setFace(Qt::white);
    button.resize(59, 33);
    // At 59 pixels wide, the button leaves 55 for the caption. A font in which the word fits needs
    // no narrowing and would prove nothing, so the test is skipped.
    if (button.fontMetrics().horizontalAdvance(button.text()) <= button.width() - 4) {
        QSKIP("the caption fits this face as it stands");
    }
    // The caption's ink, inside the edges the button draws: not cut at either side.
    const QImage image = button.grab().toImage();
    // Finds the first and last pixel columns that hold ink, where a gray value below 160 counts as
    // ink on the white face. One dark pixel settles a column, hence the break.
    int first = -1, last = -1;
    for (int x = 2; x < image.width() - 2; ++x) {
        for (int y = 2; y < image.height() - 2; ++y) {
            if (qGray(image.pixel(x, y)) < 160) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    // The outermost columns scanned must be free of ink, or the word may run on under the edge.
    // With no ink at all, first stays -1, so a caption that is not drawn fails here too.
    QVERIFY(first > 2);
    QVERIFY(last < image.width() - 3);
}

QTEST_MAIN(MainWindowWidgets)
#include "widgets.moc"
