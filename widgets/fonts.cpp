/*
 * Turns a FontSpec into a QFont that lists families in order of preference; Qt takes the first one
 * installed, at the same size and weight.
 */
#include "widgets/fonts.h"

#include <QStringList>

namespace trovela {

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
    // Guides the font matching when none of the listed families is installed.
    font.setStyleHint(QFont::SansSerif);
    // Keeps fractional sizes such as 8.25; the size must be above zero.
    font.setPointSizeF(design.pointSize);
    font.setBold(design.bold);
    return font;
}

} // namespace trovela
