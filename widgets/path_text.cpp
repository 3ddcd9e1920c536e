/*
 * Converts paths to and from QString, as wide characters on Windows and through Qt's file-name
 * encoding elsewhere, and fits a path into a label.
 */
#include "widgets/path_text.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>

namespace trovela {

QString pathToQString(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

std::filesystem::path qStringToPath(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

void showPath(QLabel& label, const QString& path) {
    label.setWordWrap(false);
    label.setToolTip(path);
    // The width is measured at this moment, so call again after the label's size or font changes.
    label.setText(
        QFontMetrics(label.font()).elidedText(path, Qt::ElideMiddle, label.contentsRect().width()));
}

} // namespace trovela
