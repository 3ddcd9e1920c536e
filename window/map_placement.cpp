#include "window/map_placement.h"

#include <algorithm>
#include <array>

namespace trovela {

namespace {

std::int64_t area(const QRect& r) {
    return r.isEmpty() ? 0 : std::int64_t(r.width()) * r.height();
}

bool holds(const QRect& r, const QSize& size) {
    return r.width() >= size.width() && r.height() >= size.height();
}

} // namespace

QRect mapFramePlacement(const QRect& available, const QRect& main, const QRect& add,
                        QSize smallest) {
    const QRect screen = available;
    smallest = smallest.expandedTo(smallestMapBeside);
    // The four parts of the screen beside the main window, each as wide or as high as
    // the screen runs past it.
    const std::array<QRect, 4> beside{
        QRect(QPoint(main.right() + 1, screen.top()), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(main.left() - 1, screen.bottom())),
        QRect(QPoint(screen.left(), main.bottom() + 1), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(screen.right(), main.top() - 1)),
    };
    QRect best;
    for (const QRect& part : beside) {
        const QRect free = part & screen;
        if (holds(free, smallest) && area(free) > area(best)) {
            best = free;
        }
    }
    if (!best.isNull()) {
        return best;
    }
    // No room beside it: over the main window's right part, past Add's boxes and
    // options; pushed left only as far as the smallest map needs.
    const int left = std::min(add.right() + 1, screen.right() + 1 - smallest.width());
    return QRect(QPoint(std::max(left, screen.left()), screen.top()), screen.bottomRight());
}

} // namespace trovela
