#pragma once

// Number text at the window's boundary: the boxes show and take numbers in the user's
// format (the default QLocale), and this is the one place that turns the one into the
// other. The core takes and returns numbers only.

#include <QString>
#include <optional>

namespace trovela {

/// Whether a box takes "," for the decimal separator where the locale does not.
enum class CommaRule {
    LocaleOnly,          ///< the locale's own format and nothing else
    RetryAsDecimalPoint, ///< a "," the locale refuses is tried once more as its decimal point
};

/// Reads a text box as a number in the user's format: surrounding blanks are ignored
/// and group separators refused. Nothing for an empty box or no number. Every box
/// reads with the comma retry, for people type "2,5" whatever their locale says.
std::optional<double> readNumber(const QString& text,
                                 CommaRule comma = CommaRule::RetryAsDecimalPoint);

/// A float32 field as the boxes show it: at most seven significant digits, the user's
/// decimal separator, no group separators.
QString formatFloat(float value);
/// An integer field: plain signed decimal.
QString formatInt(int value);

/// A number for a box that takes at most width characters: in the user's format, with
/// as many decimals as fit (rounded, trailing zeros left out), no group separators; in
/// the exponent form only when the whole part alone is too wide.
QString formatToFit(double value, int width);

} // namespace trovela
