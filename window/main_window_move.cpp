// Edit > Move point…: the dialog with the point's stored coordinates, the move, and the
// point shown at its new index.

#include "window/main_window.h"
#include "window/move_point_dialog.h"
#include "window/move_refusal.h"

#include <QAction>

namespace trovela {

void MainWindow::onMovePoint() {
    const auto record = m_editor.pointToMove();
    if (!record) {
        return;
    }
    const std::int32_t point = m_editor.currentPoint();
    auto* dialog = new MovePointDialog(point, *record, m_editor.languageCode(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing else takes input meanwhile, the map neither: the point on show stays.
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &MovePointDialog::chosen, this,
            [this, point](double x, double y, double z, bool keepDistances) {
                movePointTo(point, x, y, z, keepDistances);
            });
    dialog->show();
}

void MainWindow::movePointTo(std::int32_t point, double x, double y, double z, bool keepDistances) {
    tellMoveRefusal(m_editor.movePoint({point, x, y, z, keepDistances}), m_editor.languageCode(),
                    actionFeedback());
}

} // namespace trovela
