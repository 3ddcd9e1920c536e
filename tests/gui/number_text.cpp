// Number text in the boxes: the one reader, by the locale's rules alone or with the
// coordinate boxes' comma, and the float and integer writers, under the user's locale.

#include "widgets/number_text.h"

#include <QLocale>
#include <QTest>
#include <optional>

using namespace trovela;

// Lets QTest keep the optional in a table column and QFETCH take it out again; it has to stand
// before the first use of the type there.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
// English has a decimal point and groups with a comma, German the reverse. French and Russian have
// a decimal comma, and their group separators are asked of QLocale in the rows, as they are not
// plain ASCII characters.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);
const QLocale french(QLocale::French, QLocale::France);
const QLocale russian(QLocale::Russian, QLocale::Russia);
} // namespace

class NumberText : public QObject {
    Q_OBJECT
  private slots:
    // Each test sets the process-wide default locale, which the functions under test go by; this
    // puts it back after each row.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void readNumberWithTheCommaRetry_data();
    void readNumberWithTheCommaRetry();
    void readNumberInTheLocaleOnly_data();
    void readNumberInTheLocaleOnly();
    void formatFloat_data();
    void formatFloat();
    void formatToFit_data();
    void formatToFit();
    void formatFloatToFit_data();
    void formatFloatToFit();
};

void NumberText::readNumberWithTheCommaRetry_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");
    const std::optional<double> none;
    QTest::newRow("integer") << english << "3" << std::optional(3.0);
    QTest::newRow("blanks around") << english << "  -2.5 " << std::optional(-2.5);
    QTest::newRow("English comma as decimal") << english << "2,5" << std::optional(2.5);
    // With the comma as decimal point "1,000" becomes "1.000", so the result is 1 and not a
    // thousand.
    QTest::newRow("English comma never groups") << english << "1,000" << std::optional(1.0);
    QTest::newRow("C comma as decimal") << QLocale::c() << "-123,45  " << std::optional(-123.45);
    // Exchanging the comma gives "1.234.5", with two points, which is no number; "1,2,3" fails in
    // the same way. The group separator is thus refused and not skipped.
    QTest::newRow("English group separator") << english << "1,234.5" << none;
    QTest::newRow("two commas are no number") << english << "1,2,3" << none;
    QTest::newRow("exponent") << english << "1e3" << std::optional(1000.0);
    QTest::newRow("empty") << english << "   " << none;
    QTest::newRow("letters") << english << "12a" << none;
    QTest::newRow("German comma") << german << "2,5" << std::optional(2.5);
    // The retry concerns commas alone: a German "2.5" has none, and its point stays a refused
    // group separator instead of giving 2.5 or 25.
    QTest::newRow("German point is a group separator") << german << "2.5" << none;
    QTest::newRow("German thousands") << german << "1.000" << none;
    QTest::newRow("French comma") << french << "-0,75" << std::optional(-0.75);
}

void NumberText::readNumberWithTheCommaRetry() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    QLocale::setDefault(locale);
    // The optionals are compared whole, so a refused text differs from one that reads as 0.
    QCOMPARE(trovela::readNumber(text, CommaRule::RetryAsDecimalPoint), expected);
}

void NumberText::readNumberInTheLocaleOnly_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");
    const std::optional<double> none;
    // The English and C rows with a comma are the ones that tell the two rules apart: "2,5" gives
    // 2.5 with the retry and nothing here.
    QTest::newRow("English point") << english << "2.5" << std::optional(2.5);
    QTest::newRow("English comma refused") << english << "2,5" << none;
    QTest::newRow("English thousands refused") << english << "1,000" << none;
    QTest::newRow("English group separator") << english << "1,234.5" << none;
    QTest::newRow("C point") << QLocale::c() << " 11812 " << std::optional(11812.0);
    QTest::newRow("C comma refused") << QLocale::c() << "0,5" << none;
    QTest::newRow("German comma is the locale's own") << german << "2,5" << std::optional(2.5);
    QTest::newRow("German point refused") << german << "2.5" << none;
    QTest::newRow("French comma is the locale's own") << french << "-0,75" << std::optional(-0.75);
    // The separator comes from the locale itself, so the row holds whichever character the Qt in
    // use has for it.
    QTest::newRow("French group separator refused")
        << french << QString("1") + french.groupSeparator() + "000" << none;
    QTest::newRow("Russian comma is the locale's own") << russian << "1,000" << std::optional(1.0);
    QTest::newRow("Russian group separator refused")
        << russian << QString("1") + russian.groupSeparator() + "000" << none;
    QTest::newRow("empty") << english << " " << none;
}

// Each row is read twice, once with the rule named and once with the default argument. A default
// changed to the retry would fail at the English "2,5".
void NumberText::readNumberInTheLocaleOnly() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    QLocale::setDefault(locale);
    QCOMPARE(trovela::readNumber(text, CommaRule::LocaleOnly), expected);
    // Every box but the three coordinate boxes reads so, without asking.
    QCOMPARE(trovela::readNumber(text), expected);
}

void NumberText::formatFloat_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    // Seven significant digits are kept: 1234.5678 has eight, so its last decimal is rounded away
    // and 1234.568 is left.
    QTest::newRow("seven digits") << english << 1234.5678f << "1234.568";
    QTest::newRow("short") << english << 0.1f << "0.1";
    QTest::newRow("no group separator") << english << 1234567.0f << "1234567";
    // 12345678 has eight digits before the point, one more than the seven allowed, so it changes
    // to an exponent, while the seven digits of 1234567 above are written out.
    QTest::newRow("beyond seven digits") << english << 12345678.0f << "1.234568E+07";
    QTest::newRow("negative zero") << english << -0.0f << "0";
    QTest::newRow("German decimal comma") << german << -2.25f << "-2,25";
    QTest::newRow("German no group separator") << german << 98765.5f << "98765,5";
}

void NumberText::formatFloat() {
    QFETCH(QLocale, locale);
    QFETCH(float, value);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(trovela::formatFloat(value), text);
}

void NumberText::formatToFit_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The width of 9 counts every character: three digits, the point and five decimals fill it, so
    // 123.456789 loses its sixth decimal and rounds up to 123.45679.
    QTest::newRow("decimals rounded to fit") << english << 123.456789 << "123.45679";
    QTest::newRow("trailing zeros left out") << english << -45.2500000001 << "-45.25";
    QTest::newRow("whole number") << english << 100.0 << "100";
    // At this width the value rounds to zero, and the minus sign has to go with it, so that no
    // "-0" is shown.
    QTest::newRow("rounded to zero") << english << -0.0000000001 << "0";
    QTest::newRow("nine digits, no decimals") << english << 123456789.4 << "123456789";
    // The sign counts as well: "-123456789" would take ten characters, so the exponent form is
    // used, with as many decimals as fit: "-1.23E+08" is exactly nine.
    QTest::newRow("too wide for a whole number") << english << -123456789.4 << "-1.23E+08";
    QTest::newRow("French comma") << french << -1234.5678 << "-1234,568";
    QTest::newRow("German, no group separator") << german << 98765.4321 << "98765,432";
}

void NumberText::formatToFit() {
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(trovela::formatToFit(value, 9), text);
    // This checks the table's own text; as the result was just found equal to it, the limit holds
    // for both.
    QVERIFY(text.size() <= 9);
}

void NumberText::formatFloatToFit_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    // A stored 9.41 is 9.4099998474... as a double: its own shortest text is "9.41".
    QTest::newRow("shortest, not the double's digits") << english << 9.41f << "9.41";
    QTest::newRow("French comma") << french << -9.41f << "-9,41";
    QTest::newRow("nine characters fit") << english << 12345.678f << "12345.678";
    // The shortest text "-2498.9912" has ten characters, one too many, so a decimal is rounded
    // away. The row above fits in exactly nine and keeps its shortest text.
    QTest::newRow("longer: rounded to fit") << english << -2498.9912f << "-2498.991";
    QTest::newRow("whole number") << german << 100.0f << "100";
    QTest::newRow("-0 reads as 0") << english << -0.0f << "0";
    // Written out, 3e20 would need 21 digits, so the exponent form is the one that fits.
    QTest::newRow("too large for digits") << english << 3e20f << "3E+20";
}

void NumberText::formatFloatToFit() {
    QFETCH(QLocale, locale);
    QFETCH(float, value);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(trovela::formatFloatToFit(value, 9), text);
}

// The class is declared in a source file and has Q_OBJECT, so the generated moc code is included
// after it, at the end.
QTEST_MAIN(NumberText)
#include "number_text.moc"
