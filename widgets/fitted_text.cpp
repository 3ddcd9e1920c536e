#include "widgets/fitted_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace trovela {

bool textFits(const QFont& font, const QString& text, const QSize& room, int flags) {
    // Laid out in the room itself, so that wrapping breaks where the control breaks.
    const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), room), flags, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

QFont fittedFont(QFont font, const QString& text, const QSize& room, int flags) {
    font.setStretch(QFont::AnyStretch);
    if (text.isEmpty() || textFits(font, text, room, flags)) {
        return font;
    }
    // Narrower stretches wrap less as well, so the widest that fits is the first found
    // going down; at the very narrowest the caption is as small as it can get.
    QFont condensed = font;
    for (int stretch = QFont::Unstretched - 1; stretch > 1; --stretch) {
        condensed.setStretch(stretch);
        if (textFits(condensed, text, room, flags)) {
            break;
        }
    }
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
