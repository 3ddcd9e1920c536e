// Edit > Move point…: the dialog with the point's stored coordinates, the move, and the
// point shown at its new index.

#include "window/main_window.h"
#include "window/move_point_dialog.h"
#include "lang/ui_texts.h"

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
    const StructuralOutcome outcome = m_editor.movePoint({point, x, y, z, keepDistances});
    if (outcome.status == StructuralStatus::Refused && outcome.refusal) {
        const char code = m_editor.languageCode();
        const Refusal& why = *outcome.refusal;
        const auto say = [&](Message body, std::initializer_list<std::int64_t> numbers) {
            actionFeedback().message(messageText(Message::MovePointCaption, code),
                                     messageText(body, code, numbers));
        };
        if (why.why == EditRefusal::NotFloat32) {
            say(Message::MoveNotFloat32Body, {why.point});
        } else if (why.why == EditRefusal::DistanceNotFloat32) {
            say(Message::MoveDistanceBody, {why.point, why.other});
        }
    }
}

} // namespace trovela
