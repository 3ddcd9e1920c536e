#pragma once

// Small widgets and helpers of the main window: the number reader and writer of the
// text boxes, the digit-only key filter, the flat coloured buttons and frames, fonts
// with fallbacks, and the images the program paints for itself.

#include "browser/feedback.h"
#include "widgets/fonts.h"

#include <QCursor>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <filesystem>
#include <functional>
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

/// An ordinary push button whose caption wraps onto a second line when it is too wide.
class CaptionButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A button drawn flat in its face colour with a thin raised edge, so that the colour on
/// screen is exactly the one set. Changing the face is a repaint, not a palette change:
/// the link grid recolours its rows on every point shown.
class GraphicButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
    /// The face colour; an invalid colour paints the palette's Button colour.
    void setFace(const QColor& colour);
    QColor face() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_face;
};

/// A text box without a border whose whole area is painted in its fill colour; as with
/// GraphicButton, a new fill is only a repaint.
class FlatTextBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit FlatTextBox(const QString& text, QWidget* parent = nullptr);
    void setFill(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_fill;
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

/// What an action asks of the user, done with the window's means: a modal message box
/// with one OK button (the message in its caption, the body as its text) and the
/// system beep. Every action of the window takes the same one.
class MessageBoxFeedback : public Feedback {
  public:
    explicit MessageBoxFeedback(QWidget* parent) : m_parent(parent) {}

    void message(std::string_view caption, std::string_view body) override;
    void beep() override;

    /// Runs just before a message box opens, so that the window can first show the
    /// state the action has reached.
    void setBeforeMessage(std::function<void()> hook) { m_beforeMessage = std::move(hook); }
    /// Beeps so far. Offscreen the speaker stays silent; tests count them here.
    int beepCount() const { return m_beeps; }

  private:
    QWidget* m_parent;
    std::function<void()> m_beforeMessage;
    int m_beeps = 0;
};

/// The style of the option buttons: the window's style with a round indicator no taller
/// than the 13-pixel rows that several options have, so that none is cut off.
QStyle* optionStyle();

/// A file path as the window shows it, and back.
QString pathToQString(const std::filesystem::path& path);
std::filesystem::path qStringToPath(const QString& text);

/// The font of a control, with fallbacks for machines without the Windows faces.
QFont controlFont(const FontSpec& design);

/// The application icon: a small network of waypoints.
QIcon trovelaIcon();
/// The 32 x 32 mouse cursor of the save buttons: a pen over a disk.
QCursor saveCursor();

} // namespace trovela
