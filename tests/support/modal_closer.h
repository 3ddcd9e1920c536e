#pragma once

// Runs an action that may open modal windows (message boxes, file dialogs) and closes
// each one as it comes up, remembering its caption and text.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace trovela::test {

struct ModalSeen {
    QString caption;
    QString text; ///< a message box's body; empty for other windows
};

/// Runs action; every modal window it opens is closed (rejected) a moment after it
/// appears, so a box that nobody expected cannot hang the test.
inline QList<ModalSeen> closingModals(const std::function<void()>& action) {
    QList<ModalSeen> seen;
    // Parented to the application, so that no timer outlives the call unaccounted for.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            return;
        }
        const auto* box = qobject_cast<QMessageBox*>(modal);
        seen.append({modal->windowTitle(), box ? box->text() : QString()});
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    timer->start();
    action();
    timer->stop();
    delete timer;
    return seen;
}

} // namespace trovela::test
