/*
 * Tests the text each key press carries with allDigits and swallows the press before the watched
 * box sees it.
 */
#include "widgets/digit_only_filter.h"

#include <QKeyEvent>
#include <algorithm>

namespace trovela {

// Compared by range because QChar::isDigit would also accept the digits of other scripts.
bool allDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool DigitOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete carries "\x7f" on some platforms and Tab moves the focus: neither types.
        const bool typesNothing = key->text().isEmpty() || key->key() == Qt::Key_Delete ||
                                  key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // The text is judged whole: "12" passes, "1a" is dropped entirely. Returning true ends the
        // event here.
        if (!typesNothing && !allDigits(key->text())) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace trovela
