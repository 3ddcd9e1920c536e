#pragma once

// The window's own drawn controls: buttons, a borderless box and frames painted in
// exactly the colours the design gives them, which the platform style would shade or
// replace, and the style of the option buttons.

#include <QColor>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace trovela {

/// An ordinary push button whose caption wraps onto a second line when it is too wide,
/// and is drawn in a condensed stretch of the button's font where even that does not fit.
class CaptionButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
    /// The font the caption is drawn in.
    QFont captionFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A button drawn flat in its face colour with a thin raised edge, so that the colour on
/// screen is exactly the one set. Changing the face is a repaint, not a palette change:
/// the link grid recolours its rows on every point shown. Its caption fits as
/// CaptionButton's does.
class GraphicButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
    /// The font the caption is drawn in.
    QFont captionFont() const;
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

/// The style of the option buttons: the window's style with a round indicator no taller
/// than the 13-pixel rows that several options have, so that none is cut off.
QStyle* optionStyle();

} // namespace trovela
