/*
 * Checks how floats and doubles become text and how text becomes a double. Each _data slot fills
 * rows of inputs and expected results, and the slot of the same name without _data runs once per
 * row. floatText is the reference for putFloatText, which writes the same characters into a
 * caller's buffer and returns their end. parseDouble must use up the whole text or give no value.
 */
#include "waypoint/number_text.h"

#include <QTest>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>

using namespace trovela;

class NumberTextTest : public QObject {
    Q_OBJECT

  private slots:
    void floatText_data() {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        // 0.1f is really about 0.10000000149011612, so widening it to double before printing would
        // give those digits instead of 0.1.
        QTest::newRow("shortest, not the double's digits") << 0.1f << "0.1";
        QTest::newRow("integral without a point") << 10.0f << "10";
        QTest::newRow("negative") << -2498.99f << "-2498.99";
        QTest::newRow("exponent when shorter") << 1e8f << "1e+08";
        QTest::newRow("largest float") << std::numeric_limits<float>::max() << "3.4028235e+38";
        // -0.0f compares equal to 0, so a sign found by testing value < 0 would be lost here.
        QTest::newRow("negative zero") << -0.0f << "-0";
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << "NaN";
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << "Infinity";
        QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity() << "-Infinity";
    }
    void floatText() {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(trovela::floatText(value)), text);
    }

    void putFloatTextWritesTheSameInItsRoom_data() { floatText_data(); }
    void putFloatTextWritesTheSameInItsRoom() {
        // The longest texts (a sign, nine digits, an exponent) fill the room exactly
        // as floatText gives them; a byte past the room stays untouched.
        QFETCH(float, value);
        QFETCH(QString, text);
        std::array<char, trovela::maxFloatTextSize + 1> buffer;
        // A number's text has no '#', so a changed last byte means a write past maxFloatTextSize.
        buffer.fill('#');
        char* end = trovela::putFloatText(buffer.data(), value);
        QCOMPARE(QString::fromLatin1(buffer.data(), end - buffer.data()), text);
        QCOMPARE(buffer.back(), '#');
    }
    void putFloatTextFitsTheLongest() {
        for (const float value : {-1.17549435e-38f, -1.4e-45f, -3.4028235e+38f, -1.23456791e-21f}) {
            std::array<char, trovela::maxFloatTextSize + 1> buffer;
            buffer.fill('#');
            char* end = trovela::putFloatText(buffer.data(), value);
            // Two empty texts would pass the comparison below, so at least one character is
            // required first.
            QVERIFY(end > buffer.data());
            QCOMPARE(std::string(buffer.data(), end), trovela::floatText(value));
            QCOMPARE(std::strtof(std::string(buffer.data(), end).c_str(), nullptr), value);
            QCOMPARE(buffer.back(), '#');
        }
    }

    void doubleText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("shortest") << 0.1 << "0.1";
        QTest::newRow("integral without a point") << 5.0 << "5";
        // Twice the largest float: going through float on the way would turn it into Infinity.
        QTest::newRow("beyond float32") << 6.805646932770577e+38 << "6.805646932770577e+38";
        QTest::newRow("a double's digits") << 1.0 / 3.0 << "0.3333333333333333";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }
    void doubleText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(trovela::doubleText(value)), text);
    }

    void parseDouble_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "2.5" << true << 2.5;
        QTest::newRow("negative") << "-5.5" << true << -5.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("comma is no separator") << "2,5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("leading space") << " 1" << false << 0.0;
        QTest::newRow("trailing text") << "1x" << false << 0.0;
        // Above the largest double, about 1.8e308; it must give no value rather than infinity.
        QTest::newRow("beyond double") << "1e400" << false << 0.0;
    }
    void parseDouble() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const std::string s = text.toStdString();
        auto parsed = trovela::parseDouble(s);
        QCOMPARE(parsed.has_value(), ok);
        // The comparison above leaves the slot on a mismatch, so parsed holds a value whenever ok
        // is true; the 0.0 in the refused rows is never compared.
        if (ok) {
            QCOMPARE(*parsed, value);
        }
    }
};

QTEST_GUILESS_MAIN(NumberTextTest)
#include "number_text.moc"
