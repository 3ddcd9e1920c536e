#pragma once

// Small widgets and helpers of the main window: the number reader and writer of the
// text boxes, the digit-only key filter, the flat coloured buttons and frames, fonts
// with fallbacks, and the images the program paints for itself.

#include "browser/main_window_layout.h"

#include <QCursor>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QObject>
#include <QPushButton>
#include <filesystem>
#include <optional>

namespace trovela {

/// Reads a text box as a number in the user's format (the default QLocale): surrounding
/// blanks are ignored and group separators refused. A "," the locale does not take is
/// tried once more as the locale's decimal point. Nothing for an empty box or no number.
std::optional<double> readNumber(const QString& text);

/// A float32 field as the boxes show it: at most seven significant digits, the user's
/// decimal separator, no group separators.
QString formatFloat(float value);
/// An integer field: plain signed decimal.
QString formatInt(int value);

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

/// An ordinary push button whose caption wraps onto a second line when it is too wide.
class CaptionButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A button drawn flat in its palette's Button colour with a thin raised edge, so that
/// the colour on screen is exactly the one set; changing the colour is a palette change.
class GraphicButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A frame: an etched border whose top edge runs at half the caption's height, with the
/// caption (if any) set into it at the left. title()/setTitle() give the caption.
class FrameBox : public QGroupBox {
    Q_OBJECT
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A file path as the window shows it, and back.
QString pathToQString(const std::filesystem::path& path);
std::filesystem::path qStringToPath(const QString& text);

/// The font of a control, with fallbacks for machines without the Windows faces.
QFont controlFont(const FontSpec& spec);

/// The application icon: a small network of waypoints.
QIcon trovelaIcon();
/// The 32 x 32 mouse cursor of the save buttons: a pen over a disk.
QCursor saveCursor();

} // namespace trovela
