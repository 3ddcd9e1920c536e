#pragma once

// Answers the modal file dialog an action opens as the user would, picking a file in it
// or cancelling it, and keeps what the dialog showed.

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

namespace trovela::test {

/// What the file dialog looked like when it came up.
struct SeenFileDialog {
    int shown = 0; ///< how many file dialogs came up
    QString title;
    QString objectName;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool detailsHidden = false;
    QStringList selected;
};

/// Runs action; each file dialog it opens is noted, then choice is picked in it (or it is
/// cancelled when choice is empty). The dialog fills its file list in the background, so
/// the selection is looked at again on each tick. A window still up after a few seconds
/// is rejected, so that a broken test fails instead of hanging.
inline SeenFileDialog answerFileDialogs(const QString& choice,
                                        const std::function<void()>& action) {
    SeenFileDialog seen;
    bool noted = false; // the dialog up now has been looked at
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ticks = 0;
            return;
        }
        const bool giveUp = ++ticks > 150;
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !dialog->isVisible()) {
            if (!giveUp) {
                return;
            }
            if (auto* other = qobject_cast<QDialog*>(modal)) {
                other->reject();
            } else {
                modal->close();
            }
            ticks = 0;
            return;
        }
        if (!noted) {
            noted = true;
            seen = {seen.shown + 1,
                    dialog->windowTitle(),
                    dialog->objectName(),
                    dialog->nameFilters(),
                    dialog->fileMode(),
                    dialog->testOption(QFileDialog::HideNameFilterDetails),
                    {}};
        }
        if (seen.selected.isEmpty()) {
            seen.selected = dialog->selectedFiles();
        }
        if (!choice.isEmpty() && !giveUp) {
            // selectFile leaves a focused name box alone, as it would for a typing user.
            if (QWidget* focused = dialog->focusWidget()) {
                focused->clearFocus();
            }
            dialog->selectFile(choice);
            if (dialog->selectedFiles() != QStringList{choice}) {
                return; // not listed yet
            }
            QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog
        } else if (choice.isEmpty() && seen.selected.isEmpty() && !giveUp) {
            return;
        } else {
            dialog->reject();
        }
        noted = false;
        ticks = 0;
    });
    timer.start(20);
    action();
    return seen;
}

} // namespace trovela::test
