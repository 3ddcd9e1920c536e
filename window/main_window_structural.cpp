// Edit > Delete point (after a confirmation), Edit > Add link… (with its dialog), and
// Delete link on a right click on a row of the link grid; what is shown after each.

#include "window/add_link_dialog.h"
#include "window/link_list_dialog.h"
#include "window/main_window.h"
#include "lang/ui_texts.h"
#include "widgets/flat_widgets.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace trovela {

void MainWindow::wireStructuralEdits() {
    connect(m_ui.deletePoint, &QAction::triggered, this, &MainWindow::onDeletePoint);
    connect(m_ui.addLink, &QAction::triggered, this, &MainWindow::onAddLink);
    connect(m_ui.movePoint, &QAction::triggered, this, &MainWindow::onMovePoint);
    connect(m_ui.endRoute, &QAction::triggered, this, [this] { m_editor.endRoute(); });
    connect(m_ui.deleteLinks, &QAction::triggered, this, [this] { openLinkList(m_editor, *this); });
    // The reason a disabled item gives is its tooltip.
    if (auto* menu = qobject_cast<QMenu*>(m_ui.deletePoint->parent())) {
        menu->setToolTipsVisible(true);
    }
    for (int r = 0; r < linkGridRows; ++r) {
        const LinkGridRow& row = m_ui.grid[static_cast<std::size_t>(r)];
        // A disabled row, one that shows no link, takes no right click.
        for (QWidget* control : {static_cast<QWidget*>(row.target), static_cast<QWidget*>(row.edit),
                                 static_cast<QWidget*>(row.save)}) {
            control->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(control, &QWidget::customContextMenuRequested, this,
                    [this, r, control](const QPoint& at) {
                        const std::unique_ptr<QMenu> menu(linkRowMenu(r));
                        menu->exec(control->mapToGlobal(at));
                    });
        }
    }
}

QMenu* MainWindow::linkRowMenu(int row) {
    auto* menu = new QMenu(this);
    QAction* item =
        menu->addAction(QString::fromUtf8(editText(EditText::DeleteLink, m_editor.languageCode())));
    item->setObjectName(QStringLiteral("deleteLink"));
    connect(item, &QAction::triggered, this, [this, row] { m_editor.deleteLink(row); });
    return menu;
}

void MainWindow::onDeletePoint() {
    const auto preview = m_editor.previewDeletion();
    if (preview && confirmDeletion(*preview)) {
        m_editor.deletePoint(preview->point);
    }
}

bool MainWindow::confirmDeletion(const DeletionPreview& preview) {
    const char code = m_editor.languageCode();
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("deletePointQuestion"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QString::fromUtf8(messageText(Message::DeletePointCaption, code)));
    box.setText(QString::fromStdString(
        messageText(Message::DeletePointBody, code, {preview.point, preview.linksInto})));
    QPushButton* remove = box.addButton(QString::fromUtf8(editText(EditText::DeleteButton, code)),
                                        QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deletePointYes"));
    QPushButton* keep =
        box.addButton(QString::fromUtf8(editText(EditText::Cancel, code)), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("deletePointNo"));
    // Enter keeps the point: only a deliberate choice deletes it.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == remove;
}

void MainWindow::onAddLink() {
    if (!m_editor.hasDocument()) {
        return;
    }
    const std::int32_t from = m_editor.currentPoint();
    auto* dialog = new AddLinkDialog(from, m_editor.languageCode(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing else takes input meanwhile, the map neither: the point on show stays.
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &AddLinkDialog::chosen, this,
            [this, from](std::int32_t to, bool bothWays) { addLinkFrom(from, to, bothWays); });
    dialog->show();
}

void MainWindow::addLinkFrom(std::int32_t from, std::int32_t to, bool bothWays) {
    m_editor.addLink(from, to, bothWays, actionFeedback());
}

} // namespace trovela
