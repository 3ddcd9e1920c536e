#include "browser/main_window.h"
#include "waypoint/file_access.h"

#include <QApplication>

int main(int argc, char** argv) {
    trovela::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    trovela::MainWindow window(trovela::executableFolder());
    app.setWindowIcon(window.windowIcon());
    window.show();
    return app.exec();
}
