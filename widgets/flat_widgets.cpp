#include "widgets/flat_widgets.h"

#include "widgets/fitted_text.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace trovela {

namespace {

constexpr int captionFlags = Qt::AlignCenter | Qt::TextWordWrap;

/// Where a button draws its caption: inside its edges, a pixel down and right while
/// it is pressed.
QRect captionArea(const QRect& rect, bool down) {
    QRect area = rect.adjusted(2, 1, -2, -1);
    if (down) {
        area.translate(1, 1);
    }
    return area;
}

/// The font of a caption centred in area, wrapped at word breaks: font when it fits,
/// else condensed to fit a pixel clear of each side.
QFont buttonCaptionFont(const QFont& font, const QString& caption, const QRect& area) {
    if (textFits(font, caption, area.size(), captionFlags)) {
        return font;
    }
    return fittedFont(font, caption, area.size() - QSize(2, 0), captionFlags);
}

} // namespace

QFont CaptionButton::captionFont() const {
    return buttonCaptionFont(font(), text(), captionArea(rect(), false));
}

void CaptionButton::paintEvent(QPaintEvent*) {
    // The style draws the bevel; the caption is drawn here so that it can wrap onto a
    // second line in the narrow buttons, and narrow where even that is too wide.
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(captionFont());
    painter.drawText(captionArea(rect(), isDown()), captionFlags, caption);
}

void GraphicButton::setFace(const QColor& colour) {
    if (colour != m_face) {
        m_face = colour;
        update();
    }
}

QFont GraphicButton::captionFont() const {
    return buttonCaptionFont(font(), text(), captionArea(rect(), false));
}

QColor GraphicButton::face() const {
    return m_face.isValid() ? m_face : palette().color(QPalette::Button);
}

void GraphicButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, face());
    const bool down = isDown();
    const QColor light(255, 255, 255), shadow(128, 128, 128), dark(0, 0, 0);
    const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    if (down) {
        painter.setPen(shadow);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        painter.setPen(light);
        painter.drawLine(x0, y0, x1 - 1, y0);
        painter.drawLine(x0, y0, x0, y1 - 1);
        painter.setPen(dark);
        painter.drawLine(x0, y1, x1, y1);
        painter.drawLine(x1, y0, x1, y1);
        painter.setPen(shadow);
        painter.drawLine(x0 + 1, y1 - 1, x1 - 1, y1 - 1);
        painter.drawLine(x1 - 1, y0 + 1, x1 - 1, y1 - 1);
    }
    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setFont(captionFont());
        painter.drawText(captionArea(r, down), captionFlags, text());
    }
    if (hasFocus()) {
        QPen pen(dark, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

FlatTextBox::FlatTextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setFrame(false);
    // The box paints its fill itself; the panel the style draws over it stays clear.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
}

void FlatTextBox::setFill(const QColor& colour) {
    if (colour != m_fill) {
        m_fill = colour;
        update();
    }
}

void FlatTextBox::paintEvent(QPaintEvent* event) {
    if (m_fill.isValid()) {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill);
    }
    QLineEdit::paintEvent(event);
}

void FrameBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int top = metrics.height() / 2;
    const QRect edge = rect().adjusted(0, top, -2, -2);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(edge);
    painter.setPen(QColor(255, 255, 255));
    painter.drawRect(edge.translated(1, 1));
    if (!title().isEmpty()) {
        const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        painter.fillRect(caption, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter, title());
    }
}

namespace {

class OptionStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight) {
            return std::min(value, optionIndicatorSize);
        }
        return value;
    }

  private:
    static constexpr int optionIndicatorSize = 13;
};

} // namespace

QStyle* optionStyle() {
    // One for the whole program, owned by the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new OptionStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace trovela
