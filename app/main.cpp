#include "window/main_window.h"
#include "window/main_window_start.h"
#include "waypoint/file_access.h"
#include "waypoint/large_buffers.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

constexpr const char* usage = "usage: trovela [FILE]\n";

/// For --help and --version, which print to standard output and open no window: a
/// full disk or a closed output is a failure, not a silent success.
int printed(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    if (std::fflush(stdout) != 0 || !written) {
        std::fputs("trovela: write error on standard output\n", stderr);
        return 2;
    }
    return 0;
}

/// The answer to --help or --version when one of them is among the arguments (before
/// Qt sees them: they need no display), else nothing.
std::optional<int> answerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return printed(std::string(usage) +
                           "Opens the editor of check.bin waypoint files, with FILE when "
                           "given.\n"
                           "  -h, --help  print this help and exit\n"
                           "  --version   print the version and exit\n"
                           "A FILE that begins with \"-\" is given as ./FILE.\n");
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            return printed("trovela " TROVELA_VERSION "\n");
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto answered = answerWithoutWindow(argc, argv)) {
        return *answered;
    }
    trovela::ignoreFileSizeSignal();
    trovela::keepLargeBuffers();
    // Takes Qt's own options (-style, -platform, ...) out of argv.
    QApplication app(argc, argv);
    // The one argument is the check.bin to open: the desktop entry's %f.
    if (argc > 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    trovela::identifyEditor();
    std::optional<std::filesystem::path> file;
    if (argc == 2) {
        file = std::filesystem::path(argv[1]); // the bytes as given, whatever the encoding
    }
    const auto window = trovela::startEditor(trovela::executableFolder(), file);
    window->show();
    if (file && !window->editor().hasDocument()) {
        // The window starts without a document all the same, as after a failed open, and
        // says why in a box as well: an editor started from a file manager has no terminal.
        const std::string reason = trovela::whyNotOpened(*file);
        std::fprintf(stderr, "trovela: %s: %s\n", argv[1], reason.c_str());
        trovela::tellNotOpened(*window, *file, reason);
    }
    return app.exec();
}
