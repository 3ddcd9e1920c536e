#include "window/main_window_start.h"

#include "window/main_window.h"
#include "lang/lang_setting.h"
#include "widgets/artwork.h"
#include "widgets/path_text.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <system_error>

namespace trovela {

void identifyEditor() {
    QCoreApplication::setApplicationName(QStringLiteral("trovela"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TROVELA_APP_ID));
    QGuiApplication::setWindowIcon(trovelaIcon());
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
        const auto absolute = std::filesystem::absolute(*file, ec);
        window->openCheckBin(ec ? *file : absolute);
    }
    return window;
}

} // namespace trovela
