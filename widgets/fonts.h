#pragma once

// The two faces the window's design names, with their sizes; controlFont turns one into
// the QFont of a machine that may lack them.

#include <QFont>

namespace trovela {

enum class FontFace { MsSansSerif, Arial };

struct FontSpec {
    FontFace face = FontFace::MsSansSerif;
    double pointSize = 8.0;
    bool bold = false;
};

/// The font of a control, with fallbacks for machines without the Windows faces.
QFont controlFont(const FontSpec& design);

} // namespace trovela
