#pragma once

// Number text at the window's boundary: the boxes show and take numbers in the user's
// format (the default QLocale), and this is the one place that turns the one into the
// other. The core takes and returns numbers only.

#include <QString>
#include <optional>

namespace trovela {

/// Whether a box takes "," for the decimal separator where the locale does not.
enum class CommaRule {
    /// The locale's own format and nothing else: every box the user types into.
    LocaleOnly,
    /// A "," the locale refuses is tried once more as its decimal point, so that a ","
    /// is always a decimal point and never a group separator. Only for the coordinate
    /// boxes Text10, Text11 and Text12: a location pick fills them with "," as the
    /// decimal point whatever the locale, and Add and the proximity search read them
    /// back. The price: a typed "1,000" there reads as 1 under a "." locale.
    RetryAsDecimalPoint,
};

/// Reads a text box as a number in the user's format: surrounding blanks are ignored
/// and group separators refused. Nothing for an empty box or no number.
std::optional<double> readNumber(const QString& text, CommaRule comma = CommaRule::LocaleOnly);

/// A float32 field as the boxes show it: at most seven significant digits, the user's
/// decimal separator, no group separators.
QString formatFloat(float value);
/// A float32 in the user's format with the fewest significant digits that readNumber
/// reads back as exactly the same float32, no group separators; formatFloat's text for
/// a value no text gives back (not finite, or -0).
QString shortestFloatText(float value);
/// An integer field: plain signed decimal.
QString formatInt(int value);

/// A number for a box that takes at most width characters: in the user's format, with
/// as many decimals as fit (rounded, trailing zeros left out), no group separators; in
/// the exponent form only when the whole part alone is too wide.
QString formatToFit(double value, int width);
/// A float32 for a box that takes at most width characters: the shortest text that reads
/// back as the same float32 ("9.41", not "9.4099998"), in the user's format; formatToFit
/// of the value where that text is longer or takes an exponent.
QString formatFloatToFit(float value, int width);

} // namespace trovela
