#pragma once

// File paths between the file system and the window's text, in the platform's own
// file-name encoding both ways.

#include <QString>
#include <filesystem>

namespace trovela {

/// A file path as the window shows it.
QString pathToQString(const std::filesystem::path& path);
/// The path a shown or chosen file name stands for.
std::filesystem::path qStringToPath(const QString& text);

} // namespace trovela
