#pragma once

// The options of the crash-safe writes for a test: unflushed, with a named or an unnamed
// temporary file, and the rows for a test that runs with each.

#include "waypoint/file_access.h"

#include <QTest>

namespace trovela::test {

inline ReplaceOptions withTemporary(bool unnamed) {
    ReplaceOptions options;
    options.flush = false;
    options.unnamedTemporary = unnamed;
    return options;
}

/// Adds the column "unnamed" and a row for each kind of temporary file.
inline void temporaryKinds() {
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("named temporary file") << false;
    QTest::newRow("unnamed temporary file") << true;
}

} // namespace trovela::test
