/*
 * Converts between box text and numbers through the default QLocale, fetched afresh by each
 * function that uses it, so a changed default counts from the next call. shortestFloatText tests
 * its candidates by passing them through readNumber, so the two must agree on the format.
 * formatFloatToFit starts from that text and turns to formatToFit when it is too wide or has an
 * exponent.
 */
#include "widgets/number_text.h"

#include "waypoint/numbers.h"

#include <QLocale>
#include <bit>
#include <cstdint>

namespace trovela {

std::optional<double> readNumber(const QString& text, CommaRule comma) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QLocale locale;
    // Without this option an English locale would read "1,000" as 1000, and the retry below would
    // never see it.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    if (!ok && comma == CommaRule::RetryAsDecimalPoint && trimmed.contains(QLatin1Char(','))) {
        // The locale's own reading wins first: only a text it refuses is tried again.
        QString retry = trimmed;
        // Where "." is the decimal point, "1,5" becomes "1.5", while "1,000,5" becomes "1.000.5"
        // and is refused again.
        retry.replace(QLatin1Char(','), locale.decimalPoint());
        value = locale.toDouble(retry, &ok);
    }
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

QString formatFloat(float value) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // A stored -0 reads as 0, as any other zero does.
    const double shown = value == 0.0f ? 0.0 : static_cast<double>(value);
    return locale.toString(shown, 'g', 7);
}

QString shortestFloatText(float value) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Nine significant digits tell every float32 apart; fewer do for most.
    for (int digits = 1; digits <= 9; ++digits) {
        const QString text = locale.toString(static_cast<double>(value), 'g', digits);
        const auto read = readNumber(text);
        const auto back = read ? toFloat32(*read) : std::nullopt;
        // The bits are compared because == would take 0 for -0. For 9.41 the texts "9" and "9.4"
        // fail, and "9.41" is returned.
        if (back && std::bit_cast<std::uint32_t>(*back) == std::bit_cast<std::uint32_t>(value)) {
            return text;
        }
    }
    return formatFloat(value);
}

QString formatInt(int value) {
    return QString::number(value);
}

QString formatToFit(double value, int width) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    auto trimmed = [&](QString text) {
        // Only zeros behind a decimal point go: "2.50" becomes "2.5", but "100" stays.
        if (text.contains(locale.decimalPoint())) {
            while (text.endsWith(locale.zeroDigit())) {
                text.chop(1);
            }
            if (text.endsWith(locale.decimalPoint())) {
                text.chop(locale.decimalPoint().size());
            }
        }
        // A value rounded to zero reads as 0, not -0.
        return text == locale.negativeSign() + locale.zeroDigit() ? locale.zeroDigit() : text;
    };
    // At width 4, 12.34 is too long down to two decimals and comes out as "12.3"; 0.00001 comes
    // out as "0".
    for (int decimals = width; decimals >= 0; --decimals) {
        const QString text = trimmed(locale.toString(value, 'f', decimals));
        if (text.size() <= width) {
            return text;
        }
    }
    // Reached when even the rounded whole number is too wide: 1234567 at width 5 goes down to one
    // digit with its exponent.
    for (int digits = width; digits >= 1; --digits) {
        const QString text = locale.toString(value, 'g', digits);
        if (text.size() <= width) {
            return text;
        }
    }
    // This text can be longer than width.
    return locale.toString(value, 'g', 1);
}

QString formatFloatToFit(float value, int width) {
    const QString text = shortestFloatText(value);
    // The exponent form is for values no box of this width shows otherwise.
    const bool exponent = text.contains(QLocale().exponential(), Qt::CaseInsensitive);
    return text.size() <= width && !exponent ? text
                                             : formatToFit(static_cast<double>(value), width);
}

} // namespace trovela
