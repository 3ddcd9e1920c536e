#include "widgets/artwork.h"

#include <QPixmap>
#include <QString>

// The resources live in a static library: nothing would pull them into the program
// unless something calls their initialiser. Q_INIT_RESOURCE declares it in the
// enclosing namespace, so this stands outside any.
static void registerArtwork() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(trovela);
        return true;
    }();
    (void)registered;
}

namespace trovela {

QIcon trovelaIcon() {
    registerArtwork();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/artwork/trovela-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

QCursor saveCursor() {
    registerArtwork();
    return QCursor(QPixmap(QStringLiteral(":/artwork/save_cursor.png")), 1, 1);
}

} // namespace trovela
