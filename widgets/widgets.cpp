/*
 * Reads and formats the numbers of text boxes, filters their keys, and paints buttons, boxes,
 * frames, icons and a cursor with QPainter. The coloured widgets keep their colour in a member: a
 * setter stores it and asks for a repaint, and paintEvent reads it later, leaving the palette
 * alone. The option style is shared by its callers and lives as long as the application. Message
 * boxes run a hook first and then block until the user closes them.
 */
#include "widgets/widgets.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace trovela {

std::optional<double> readNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QLocale locale;
    // Without this option an English locale would read "1,000" as 1000; with it the first reading
    // fails and the text goes on to the comma retry below.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    if (!ok && trimmed.contains(QLatin1Char(','))) {
        // People type "2,5" whatever their locale says; the locale's own point wins first.
        QString retry = trimmed;
        // All commas are replaced, so a text with two of them ends up with two decimal points and
        // is refused by the second reading.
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
    // Seven digits hide the noise of widening a float to double: 0.1f is about 0.100000001 as a
    // double and shows as 0.1. From 10000000 upwards the 'g' format switches to an exponent.
    return locale.toString(shown, 'g', 7);
}

QString formatInt(int value) {
    return QString::number(value);
}

namespace {

/// Draws a caption centred in area, wrapped at word breaks. A word wider than the area
/// (the fallback faces run wider than the ones the captions were fitted to) is narrowed
/// to fit, a pixel clear of each side, instead of being cut off.
void drawFittedCaption(QPainter& painter, const QRect& area, const QString& caption) {
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // Wrapping happens only between words, so the measured width exceeds the area just when a
    // single word is too wide for it.
    const int needed = painter.fontMetrics().boundingRect(area, flags, caption).width();
    if (needed <= area.width()) {
        painter.drawText(area, flags, caption);
        return;
    }
    const QRectF room = QRectF(area).adjusted(1, 0, -1, 0);
    painter.save();
    painter.translate(room.left(), 0);
    // Only the horizontal axis shrinks, so the letters keep their height. For an area 40 wide and
    // a caption needing 50, room is 38 wide and the scale 0.76; the text is laid out 50 units wide
    // below and lands on exactly 38 pixels. The translation comes first so that the left margin is
    // not scaled.
    painter.scale(room.width() / needed, 1);
    painter.drawText(QRectF(0, room.top(), needed, room.height()), flags, caption);
    painter.restore();
}

} // namespace

bool allDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Returning true swallows the key press before the box sees it; whatever passes goes on to the
// base class. Only key presses are checked, so text put in with setText is not filtered.
bool DigitOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete carries "\x7f" on some platforms and Tab moves the focus: neither types.
        const bool typesNothing = key->text().isEmpty() || key->key() == Qt::Key_Delete ||
                                  key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Backspace and Enter carry control characters as their text, which are not digits, so
        // they are stopped here too. The empty case is settled above because allDigits accepts
        // empty text.
        if (!typesNothing && !allDigits(key->text())) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CaptionButton::paintEvent(QPaintEvent*) {
    // The style draws the bevel; the caption is drawn here so that it can wrap onto a
    // second line in the narrow buttons.
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The caption must be saved before this, or the style would draw it as well and it would
    // appear twice.
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    QRect area = rect().adjusted(2, 1, -2, -1);
    if (isDown()) {
        // The caption moves one pixel down and right while the button is pressed, as if it went in
        // with the face.
        area.translate(1, 1);
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
}

void GraphicButton::setFace(const QColor& colour) {
    // Setting the same colour again costs no repaint, so callers can set the face freely on each
    // refresh.
    if (colour != m_face) {
        m_face = colour;
        update();
    }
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
    // QRect's right and bottom are the last pixels inside, not one past them: a button 75 wide has
    // x1 = 74.
    const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    if (down) {
        painter.setPen(shadow);
        // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's width
        // and height, so both are reduced by one to keep the last column and row inside the
        // widget.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        painter.setPen(light);
        // The light lines stop one pixel short, leaving the top right and bottom left corners to
        // the dark edge. The shadow lies just inside the dark lines and gives the raised look.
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
        QRect area = r.adjusted(2, 1, -2, -1);
        if (down) {
            area.translate(1, 1);
        }
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setFont(font());
        drawFittedCaption(painter, area, text());
    }
    if (hasFocus()) {
        QPen pen(dark, 1, Qt::DotLine);
        painter.setPen(pen);
        // The four on the far sides makes up for the extra pixel of the outline, so the dotted
        // focus frame stands three pixels in from each edge.
        painter.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

FlatTextBox::FlatTextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setFrame(false);
    // The box paints its fill itself; the panel the style draws over it stays clear.
    QPalette clear = palette();
    // An opaque Base would let the line edit's own painting cover the fill.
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
    // Until a valid fill is set nothing is painted here. The fill has to come before the base
    // class paints, or it would hide the text and the text cursor.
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
    // Two pixels are kept free at the right and bottom, one for the outline's extra pixel and one
    // for the light copy shifted by (1, 1). In a frame 100 wide the grey outline spans columns 0
    // to 98 and the light one 1 to 99.
    const QRect edge = rect().adjusted(0, top, -2, -2);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(edge);
    painter.setPen(QColor(255, 255, 255));
    painter.drawRect(edge.translated(1, 1));
    if (!title().isEmpty()) {
        const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        // The fill wipes out the piece of the border behind the caption, so it must follow both
        // rectangles. The four extra pixels of width leave about two on each side of the text.
        painter.fillRect(caption, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter, title());
    }
}

namespace {

// Passes everything to the base style except the size of the round indicator, which it caps. A
// style with a smaller indicator keeps its own size.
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
    // The QPointer turns null when the application deletes the style, so a later call builds a new
    // one instead of returning a dangling pointer.
    if (!style) {
        style = new OptionStyle;
        style->setParent(qApp);
    }
    return style;
}

QString pathToQString(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

std::filesystem::path qStringToPath(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

// The families are tried in the order listed, and the style hint guides Qt's choice when none of
// them is installed.
QFont controlFont(const FontSpec& design) {
    QFont font;
    if (design.face == FontFace::Arial) {
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans Condensed"),
                          QStringLiteral("DejaVu Sans")});
    } else {
        // Faces of about the same width first: the captions were fitted to the original.
        font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                          QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(design.pointSize);
    font.setBold(design.bold);
    return font;
}

namespace {

QPixmap networkPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing below is laid out on a 32 by 32 grid and scaled to the wanted size, pen widths
    // included: at size 16 the factor is 0.5 and the links become one pixel wide.
    painter.scale(size / 32.0, size / 32.0);
    // A dark tile, a few waypoints and the links between them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 64, 40));
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    const QPointF points[] = {{7, 24}, {13, 9}, {24, 7}, {25, 22}, {16, 17}};
    painter.setPen(QPen(QColor(206, 255, 203), 2));
    // Each pair holds two indices into points, so removing or reordering a point means revising
    // these too. Links are drawn before the dots so that the dots cover their ends.
    const int links[][2] = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {1, 2}, {0, 3}};
    for (const auto& link : links) {
        painter.drawLine(points[link[0]], points[link[1]]);
    }
    painter.setPen(QPen(QColor(20, 30, 20), 1));
    painter.setBrush(QColor(137, 215, 111));
    for (const QPointF& p : points) {
        painter.drawEllipse(p, 3.5, 3.5);
    }
    painter.setBrush(QColor(192, 0, 0));
    // Point 4, where four of the links meet, is painted again, larger and in red, over its green
    // dot.
    painter.drawEllipse(points[4], 4, 4);
    return pixmap;
}

} // namespace

QIcon trovelaIcon() {
    QIcon icon;
    // Each size is drawn on its own rather than scaled from one picture, which keeps the small
    // icon sharp.
    for (int size : {16, 32, 48}) {
        icon.addPixmap(networkPixmap(size));
    }
    return icon;
}

QCursor saveCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disk in the lower right corner.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(40, 80, 160));
    // The half-pixel offsets put the one-pixel outline on pixel centres, so antialiasing does not
    // blur it over two rows.
    painter.drawRect(QRectF(13.5, 13.5, 17, 17));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRect(QRectF(16.5, 13.5, 11, 6));
    painter.setBrush(QColor(90, 90, 90));
    painter.drawRect(QRectF(17.5, 23.5, 9, 7));
    // A pen whose tip, the hot spot, is at the top left.
    QPainterPath pen;
    pen.moveTo(1, 1);
    pen.lineTo(7, 3);
    pen.lineTo(19, 15);
    pen.lineTo(15, 19);
    pen.lineTo(3, 7);
    pen.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(250, 210, 60));
    painter.drawPath(pen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(4, 2), QPointF(2, 4)}));
    // Painting has to end before the pixmap is handed on, since the painter would otherwise still
    // be active on it.
    painter.end();
    // The hot spot repeats the pen's first point, (1, 1); move both together.
    return QCursor(pixmap, 1, 1);
}

void MessageBoxFeedback::message(std::string_view caption, std::string_view body) {
    if (m_beforeMessage) {
        m_beforeMessage();
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption), QString::fromUtf8(body),
                    QMessageBox::Ok, m_parent);
    // Blocks in its own event loop until the box is closed, so timers and other events can still
    // run while the caller waits.
    box.exec();
}

void MessageBoxFeedback::beep() {
    ++m_beeps;
    QApplication::beep();
}

} // namespace trovela
