/*
 * Reports to the user through a modal message box or a beep, which it counts.
 */
#include "widgets/message_box_feedback.h"

#include <QApplication>
#include <QMessageBox>

namespace trovela {

void MessageBoxFeedback::message(std::string_view caption, std::string_view body) {
    if (m_beforeMessage) {
        m_beforeMessage();
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption), QString::fromUtf8(body),
                    QMessageBox::Ok, m_parent);
    // Runs a nested event loop, returning once the box closes.
    box.exec();
}

void MessageBoxFeedback::beep() {
    ++m_beeps;
    QApplication::beep();
}

} // namespace trovela
