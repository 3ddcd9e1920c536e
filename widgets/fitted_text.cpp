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
    // proportion. Narrower stretches never run wider and wrap less as well, so from
    // there it steps away, doubling, until the widest stretch that fits lies between
    // one that fits and one that does not, and halves that span. At the very narrowest
    // the caption is as small as it can get.
    constexpr int widest = QFont::Unstretched - 1;
    constexpr int narrowest = 2;
    QFont condensed = font;
    int fitting = narrowest - 1; // the widest stretch known to fit, none yet
    int failing = widest + 1;    // the narrowest stretch known not to fit, none yet
    const auto tryStretch = [&](int stretch) {
        condensed.setStretch(stretch);
        (textFits(condensed, text, room, flags) ? fitting : failing) = stretch;
    };
    tryStretch(std::clamp(QFont::Unstretched * room.width() / std::max(needed.width(), 1),
                          narrowest, widest));
    for (int step = 1; failing - fitting > 1 && (fitting < narrowest || failing > widest);
         step *= 2) {
        tryStretch(fitting < narrowest ? std::max(narrowest, failing - step)
                                       : std::min(widest, fitting + step));
    }
    while (failing - fitting > 1) {
        tryStretch((fitting + failing) / 2);
    }
    const int stretch = std::max(fitting, narrowest);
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
