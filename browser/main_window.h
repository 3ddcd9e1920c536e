#pragma once

#include "browser/editor.h"

#include <QMainWindow>

namespace trovela {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

private:
    Editor m_editor;
};

} // namespace trovela
