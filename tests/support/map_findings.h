#pragma once

// The lines of the map window's list of findings, as the user reads them.

#include "map/map_window.h"

#include <QListWidget>
#include <QStringList>

namespace trovela::test {

inline QStringList listed(const MapWindow& map) {
    auto* list = map.findChild<QListWidget*>("mapFindings");
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

} // namespace trovela::test
