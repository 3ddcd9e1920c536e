#pragma once

// The editor as its program starts it: the application named as its install names it,
// the main window with its lang.ini in the place that the program's own place calls
// for, and the file given on the command line opened.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace trovela {

class MainWindow;

/// Names the running application as the install does: "trovela", after which the
/// user's configuration folder is named, and the desktop entry with which the desktop
/// matches the editor's windows and their icon; the windows get the program's icon
/// right after the first of them has painted. Call once the QApplication exists.
void identifyEditor();

/// The folder for the editor's settings in the user's configuration
/// (QStandardPaths::AppConfigLocation); empty when the system names none.
std::filesystem::path userConfigFolder();

/// The main window of the program that runs from programFolder, with lang.ini where
/// LanguageSetting::forProgram puts it for userConfigFolder(). file, when given, is
/// opened as File > Open check.bin opens a chosen file, as an absolute path.
std::unique_ptr<MainWindow> startEditor(const std::filesystem::path& programFolder,
                                        const std::optional<std::filesystem::path>& file);

/// Why file, given on the command line, left the editor without a document, for its
/// user: "no such file", "is shorter than a check.bin header", ... Asks the file
/// again, as the open did.
std::string whyNotOpened(const std::filesystem::path& file);

/// Says in a message box over window, in its language, that file was not opened and
/// why (reason, as whyNotOpened gives it).
void tellNotOpened(MainWindow& window, const std::filesystem::path& file,
                   const std::string& reason);

} // namespace trovela
