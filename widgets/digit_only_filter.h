#pragma once

// The key filter of the boxes that take a count or an index typed digit by digit.

#include <QObject>
#include <QString>

namespace trovela {

/// Whether every character of text is one of the digits 0 to 9; true for empty text.
bool allDigits(const QString& text);

/// Lets only the digits 0 to 9 be typed: every other key that types a character
/// (Backspace, Enter and "-" among them) is discarded; keys that type nothing, such as
/// Delete and the arrows, act as usual. Install it on a text box with installEventFilter.
class DigitOnlyFilter : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace trovela
