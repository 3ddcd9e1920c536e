/*
 * Names the application, builds the main window with its language setting, opens the file it was
 * given and puts a failed open into words. startEditor hands back the window without saying
 * whether the file opened. whyNotOpened works out a reason by reading the file afresh, in the form
 * that tellNotOpened shows over the window. identifyEditor has to run before startEditor, because
 * Qt builds the AppConfigLocation path from the application name.
 */
#include "window/main_window_start.h"

#include "window/main_window.h"
#include "lang/explanations.h"
#include "lang/lang_setting.h"
#include "widgets/after_first_paint.h"
#include "widgets/artwork.h"
#include "widgets/path_text.h"
#include "waypoint/file_failure.h"
#include "waypoint/waypoint_file.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <system_error>

namespace trovela {

void identifyEditor() {
    QCoreApplication::setApplicationName(QStringLiteral("trovela"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TROVELA_APP_ID));
    // Every window without an icon of its own shows the application's.
    static bool iconComing = false;
    // A second call sets the names again but does not schedule the icon again.
    if (!iconComing) {
        iconComing = true;
        afterFirstPaint(*QCoreApplication::instance(),
                        [] { QGuiApplication::setWindowIcon(trovelaIcon()); });
    }
}

std::filesystem::path userConfigFolder() {
    return qStringToPath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

std::unique_ptr<MainWindow> startEditor(const std::filesystem::path& programFolder,
                                        const std::optional<std::filesystem::path>& file) {
    auto window = std::make_unique<MainWindow>(
        LanguageSetting::forProgram(programFolder, userConfigFolder()));
    if (file) {
        // The open dialog gives a full path, and the path line shows what was opened.
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing; the path then
        // goes on as it was given.
        const auto absolute = std::filesystem::absolute(*file, ec);
        window->openCheckBin(ec ? *file : absolute);
    }
    return window;
}

std::string whyNotOpened(const std::filesystem::path& file) {
    const auto opened = WaypointFile::open(file, Access::Read);
    if (!opened) {
        const std::string text = openFailureText(file, opened.error().code);
        return text.empty() ? "cannot be read" : text;
    }
    const auto count = opened->readPointCount();
    if (!count) {
        return count.error().code == ErrorCode::ShortRead ? "is shorter than a check.bin header"
                                                          : "cannot be read";
    }
    // A header that counts 0 points, for one, gives "its header counts 0 points, not 1 to" and the
    // upper bound.
    if (*count < 1 || *count > layout::maxBrowsablePoints) {
        return "its header counts " + std::to_string(*count) + " points, not 1 to " +
               std::to_string(layout::maxBrowsablePoints);
    }
    // Reached when the file now opens and its count is in range, so nothing asked here explains
    // the failure.
    return "cannot be read";
}

void tellNotOpened(MainWindow& window, const std::filesystem::path& file,
                   const std::string& reason) {
    const ExplainedText text = notOpenedText(
        window.editor().languageCode(), pathToQString(file).toStdString() + ": " + reason);
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(text.caption),
                    QString::fromStdString(text.body), QMessageBox::Ok, &window);
    box.setObjectName(QStringLiteral("notOpened"));
    box.exec();
}

} // namespace trovela
