#include "browser/main_window.h"

namespace trovela {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
}

} // namespace trovela
