/*
 * Runs win32LongPath on a table of paths and compares each result with the exact text expected.
 * The data method adds one row per case and Qt Test then calls the test method of the same name
 * once for each row. The rows fall into short paths, long drive paths, long network paths and
 * forms that must come back unchanged, so a new case needs only a new row.
 */
#include "waypoint/windows_paths.h"

#include <QTest>
#include <utility>

using namespace trovela;

namespace {

/// A folder name that makes any path holding it long enough for the prefix.
const QString longName = QString(250, QLatin1Char('n'));

QString raw(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

class WindowsPathsTest : public QObject {
    Q_OBJECT

  private slots:
    void longPathPrefix_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString n = longName;

        // Below the limit nothing is tidied: the forward slashes and both dot parts must survive
        // untouched.
        QTest::newRow("short path left as Windows reads it")
            << raw(R"(C:/games/./data/../check.bin)") << raw(R"(C:/games/./data/../check.bin)");
        // These two rows pin the exact boundary. "C:\" is 3 characters, so limit - 4 more gives
        // limit - 1, left alone, and limit - 3 more gives the limit itself, which must be
        // prefixed.
        const QString below = raw(R"(C:\)") + QString(win32LongPathLength - 4, 'b');
        QTest::newRow("one character short of the limit") << below << below;
        const QString at = raw(R"(C:\)") + QString(win32LongPathLength - 3, 'b');
        QTest::newRow("at the limit") << at << raw(R"(\\?\)") + at;

        QTest::newRow("drive path") << raw(R"(C:\)") + n + raw(R"(\check.bin)")
                                    << raw(R"(\\?\C:\)") + n + raw(R"(\check.bin)");
        QTest::newRow("lower-case drive letter") << raw(R"(d:\)") + n << raw(R"(\\?\d:\)") + n;
        QTest::newRow("forward slashes become backslashes")
            << raw("C:/") + n + raw("/check.bin") << raw(R"(\\?\C:\)") + n + raw(R"(\check.bin)");
        QTest::newRow("doubled and trailing separators dropped")
            << raw(R"(C:\\)") + n + raw(R"(\\check.bin\)")
            << raw(R"(\\?\C:\)") + n + raw(R"(\check.bin)");
        // Windows does not resolve dot parts behind the prefix, so they have to be gone before it
        // is added: "\." drops out and "old\.." cancels itself.
        QTest::newRow("dot and dot-dot resolved")
            << raw(R"(C:\)") + n + raw(R"(\.\old\..\check.bin)")
            << raw(R"(\\?\C:\)") + n + raw(R"(\check.bin)");
        QTest::newRow("dot-dot at the root stays at the root")
            << raw(R"(C:\..\..\)") + n << raw(R"(\\?\C:\)") + n;
        QTest::newRow("names that are not ASCII kept")
            << raw(R"(C:\)") + n + raw(R"(\données-тест\точки.bin)")
            << raw(R"(\\?\C:\)") + n + raw(R"(\données-тест\точки.bin)");

        QTest::newRow("network path") << raw(R"(\\server\share\)") + n + raw(R"(\check.bin)")
                                      << raw(R"(\\?\UNC\server\share\)") + n + raw(R"(\check.bin)");
        // The share is the root of a network path, so ".." must not remove it.
        QTest::newRow("network path: dot-dot stops at the share")
            << raw(R"(\\server\share\..\)") + n << raw(R"(\\?\UNC\server\share\)") + n;
        QTest::newRow("network path with forward slashes")
            << raw("//server/share/") + n << raw(R"(\\?\UNC\server\share\)") + n;

        // Forms the prefix cannot be put before: they go to the system as they are.
        const std::pair<const char*, QString> unchanged[] = {
            {"prefixed already", raw(R"(\\?\C:\)") + n},
            {"prefixed network path", raw(R"(\\?\UNC\server\share\)") + n},
            {"device", raw(R"(\\.\)") + n},
            {"the system's own form", raw(R"(\??\C:\)") + n},
            {"relative", n + raw(R"(\check.bin)")},
            {"relative to the drive's current folder", raw("C:") + n},
            {"rooted on the current drive", raw(R"(\)") + n},
            {"server without a share", raw(R"(\\)") + n},
        };
        // The same path fills both columns, so any change to it fails the row.
        for (const auto& [what, path] : unchanged) {
            QTest::newRow((QByteArray("unchanged: ") + what).constData()) << path << path;
        }
    }
    void longPathPrefix() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The function works on wide strings; comparing as QString lets a failure print both paths
        // readably.
        QCOMPARE(QString::fromStdWString(win32LongPath(path.toStdWString())), expected);
    }
};

QTEST_GUILESS_MAIN(WindowsPathsTest)
#include "windows_paths.moc"
