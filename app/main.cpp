#include "browser/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    trovela::MainWindow window;
    window.show();
    return app.exec();
}
