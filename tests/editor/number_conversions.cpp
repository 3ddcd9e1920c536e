/*
 * Checks how a typed double becomes a 16-bit integer, a byte or a 32-bit float, and when it is
 * refused instead. Each test slot gets its rows from the function of the same name with _data,
 * which Qt Test runs first. The conversions are called directly, so no file or editor is involved.
 */
#include "waypoint/numbers.h"

#include <QTest>
#include <bit>
#include <cmath>
#include <limits>

using namespace trovela;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

// What a typed number becomes in each kind of field; -99999 marks "does not convert".
class NumberConversions : public QObject {
    Q_OBJECT
  private slots:
    void integers_data();
    void integers();
    void float32_data();
    void float32();
};

void NumberConversions::integers_data() {
    QTest::addColumn<double>("typed");
    QTest::addColumn<int>("int16");
    QTest::addColumn<int>("byte");
    // Outside both target ranges, so no converted value can be mistaken for it. integers() puts
    // the same number in place of an empty result, and the two have to stay equal.
    const int none = -99999;
    QTest::newRow("2.5 to even 2") << 2.5 << 2 << 2;
    QTest::newRow("3.5 to even 4") << 3.5 << 4 << 4;
    QTest::newRow("-2.5 to even -2") << -2.5 << -2 << none;
    QTest::newRow("0.5 to 0") << 0.5 << 0 << 0;
    QTest::newRow("-0.5 to 0, a valid byte") << -0.5 << 0 << 0;
    QTest::newRow("2.4999 down") << 2.4999 << 2 << 2;
    QTest::newRow("2.5001 up") << 2.5001 << 3 << 3;
    QTest::newRow("255 top byte") << 255.0 << 255 << 255;
    // Rounding comes before the range check: the tie between 255 and 256 goes to the even 256,
    // which fits an int16 but no longer a byte.
    QTest::newRow("255.5 rounds to 256") << 255.5 << 256 << none;
    QTest::newRow("256") << 256.0 << 256 << none;
    QTest::newRow("-1") << -1.0 << -1 << none;
    QTest::newRow("32767 top int16") << 32767.0 << 32767 << none;
    QTest::newRow("32767.4 down") << 32767.4 << 32767 << none;
    QTest::newRow("32767.5 rounds to 32768") << 32767.5 << none << none;
    QTest::newRow("32768") << 32768.0 << none << none;
    QTest::newRow("-32768 bottom int16") << -32768.0 << -32768 << none;
    // The tie goes to the even -32768, still in range, while 32767.5 goes to 32768, one past the
    // top.
    QTest::newRow("-32768.5 to even -32768") << -32768.5 << -32768 << none;
    QTest::newRow("-32769") << -32769.0 << none << none;
    QTest::newRow("1e39") << 1e39 << none << none;
    QTest::newRow("NaN") << notANumber << none << none;
    QTest::newRow("infinity") << inf << none << none;
}

void NumberConversions::integers() {
    QFETCH(double, typed);
    QFETCH(int, int16);
    QFETCH(int, byte);
    auto asInt16 = toInt16(typed);
    auto asByte = toByte(typed);
    QCOMPARE(asInt16 ? int(*asInt16) : -99999, int16);
    QCOMPARE(asByte ? int(*asByte) : -99999, byte);
}

void NumberConversions::float32_data() {
    QTest::addColumn<double>("typed");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<float>("expected");
    const float fmax = std::numeric_limits<float>::max();
    QTest::newRow("0.1 to the nearest float") << 0.1 << true << 0.1f;
    QTest::newRow("-1234.5678") << -1234.5678 << true << -1234.5678f;
    QTest::newRow("largest float") << double(fmax) << true << fmax;
    // fmax is 2^128 - 2^104, so the edge, halfway to 2^128, is fmax + 2^103. One double below it
    // still rounds to fmax; the edge itself would round to infinity and is refused.
    QTest::newRow("just below the rounding edge")
        << std::nextafter(double(fmax) + std::ldexp(1.0, 103), 0.0) << true << fmax;
    QTest::newRow("halfway to infinity") << double(fmax) + std::ldexp(1.0, 103) << false << 0.0f;
    QTest::newRow("1e39") << 1e39 << false << 0.0f;
    QTest::newRow("-1e39") << -1e39 << false << 0.0f;
    QTest::newRow("NaN") << notANumber << false << 0.0f;
    QTest::newRow("infinity") << inf << false << 0.0f;
}

void NumberConversions::float32() {
    QFETCH(double, typed);
    QFETCH(bool, converts);
    QFETCH(float, expected);
    auto value = toFloat32(typed);
    QCOMPARE(value.has_value(), converts);
    if (converts) {
        // Bits are compared because QCOMPARE on two floats accepts a small relative difference,
        // which would let a neighbouring float pass.
        QCOMPARE(std::bit_cast<quint32>(*value), std::bit_cast<quint32>(expected));
    }
}

QTEST_GUILESS_MAIN(NumberConversions)
#include "number_conversions.moc"
