#pragma once

// The large picture the map's benchmarks show under the network, made at run time: a
// city seen from above, blocks between streets and a park here and there.

#include <QImage>
#include <QPainter>

namespace trovela::bench {

/// side by side pixels, 32 bits each; null when the memory is not there.
inline QImage cityPicture(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.fill(QColor(205, 200, 190));
    QPainter painter(&image);
    for (int k = 0; k < side; k += 512) {
        painter.fillRect(k, 0, 24, side, QColor(90, 90, 95));
        painter.fillRect(0, k, side, 24, QColor(90, 90, 95));
        painter.fillRect(k + 100, k + 60, 200, 300, QColor(120, 160, 110));
    }
    return image;
}

} // namespace trovela::bench
