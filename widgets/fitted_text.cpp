#include "widgets/fitted_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace trovela {

namespace {

/// The size text takes laid out with flags in room, in font: laid out in the room itself,
/// so that wrapping breaks where the control breaks.
QSize neededSize(const QFont& font, const QString& text, const QSize& room, int flags) {
    return QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), room), flags, text).size();
}

bool within(const QSize& needed, const QSize& room) {
    return needed.width() <= room.width() && needed.height() <= room.height();
}

} // namespace

bool textFits(const QFont& font, const QString& text, const QSize& room, int flags) {
    return within(neededSize(font, text, room, flags), room);
}

QFont fittedFont(QFont font, const QString& text, const QSize& room, int flags) {
    font.setStretch(QFont::AnyStretch);
    if (text.isEmpty()) {
        return font;
    }
    const QSize needed = neededSize(font, text, room, flags);
    if (within(needed, room)) {
        return font;
    }
    // Every stretch is a font to load, so the search starts where the widths put it
    // instead of trying each from the widest down: a stretch narrows a line about in
    // proportion. Narrower stretches never run wider and wrap less as well, so the
    // widest that fits is found by stepping from there; at the very narrowest the
    // caption is as small as it can get.
    constexpr int widest = QFont::Unstretched - 1;
    constexpr int narrowest = 2;
    QFont condensed = font;
    const auto fitsAt = [&](int stretch) {
        condensed.setStretch(stretch);
        return textFits(condensed, text, room, flags);
    };
    int stretch = std::clamp(QFont::Unstretched * room.width() / std::max(needed.width(), 1),
                             narrowest, widest);
    if (fitsAt(stretch)) {
        while (stretch < widest && fitsAt(stretch + 1)) {
            ++stretch;
        }
    } else {
        while (stretch > narrowest && !fitsAt(stretch - 1)) {
            --stretch;
        }
        stretch = std::max(stretch - 1, narrowest);
    }
    condensed.setStretch(stretch);
    return condensed;
}

void fitCaption(QLabel& label) {
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    label.setFont(fittedFont(label.font(), label.text(), label.contentsRect().size(), flags));
}

void fitCaption(QRadioButton& option) {
    QStyleOptionButton styleOption;
    styleOption.initFrom(&option);
    styleOption.text = option.text();
    const QRect room =
        option.style()->subElementRect(QStyle::SE_RadioButtonContents, &styleOption, &option);
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    option.setFont(fittedFont(option.font(), option.text(), room.size(), flags));
}

} // namespace trovela
