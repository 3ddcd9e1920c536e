#pragma once

// File paths between the file system and the window's text, in the platform's own
// file-name encoding both ways, and a path shown in a one-line label.

#include <QString>
#include <filesystem>

class QLabel;

namespace trovela {

/// A file path as the window shows it.
QString pathToQString(const std::filesystem::path& path);
/// The path a shown or chosen file name stands for.
std::filesystem::path qStringToPath(const QString& text);

/// Shows path on one line of label: in full when it fits, else elided in the middle so
/// that the file's name stays readable, with the full path as the tooltip. An empty
/// path clears both.
void showPath(QLabel& label, const QString& path);

} // namespace trovela
