/*
 * Builds a small form for a link's target and direction, and reports the input through one signal
 * without touching any document. The OK button runs ok(), which stays put on an empty box and
 * otherwise reads the fields, closes the dialog and emits chosen.
 */
#include "window/add_link_dialog.h"

#include "window/dialog_buttons.h"
#include "lang/ui_texts.h"
#include "waypoint/numbers.h"
#include "widgets/number_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace trovela {

namespace {

QString text(EditText which, char code) {
    return QString::fromUtf8(editText(which, code));
}

} // namespace

AddLinkDialog::AddLinkDialog(std::int32_t from, char languageCode, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("addLinkDialog"));
    setWindowTitle(text(EditText::AddLinkTitle, languageCode));
    // The starting point goes into the prompt and is not kept: chosen carries only the far end, so
    // the receiver has to know the start itself.
    auto* prompt = new QLabel(
        QString::fromStdString(editText(EditText::AddLinkPrompt, languageCode, {from})), this);
    prompt->setObjectName(QStringLiteral("addLinkPrompt"));
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("addLinkTarget"));
    // An index is at most five digits; unlike the old number boxes, this one keeps
    // Backspace and Enter.
    m_target->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
    m_bothWays = new QCheckBox(text(EditText::BothWays, languageCode), this);
    m_bothWays->setObjectName(QStringLiteral("addLinkBothWays"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_target);
    layout->addWidget(m_bothWays);
    layout->addLayout(
        okCancelRow(*this, QStringLiteral("addLink"), languageCode, [this] { ok(); }));
    // Comes last, since the size hint is computed from the finished layout and its texts.
    setFixedSize(sizeHint());
}

void AddLinkDialog::ok() {
    const QString typed = m_target->text();
    if (typed.isEmpty()) {
        return; // nothing to link to yet: the dialog stays open
    }
    const auto value = readNumber(typed);
    // Five digits reach 99999 at most; whether such a point exists is not checked here.
    const auto to = value ? toInt32(*value) : std::nullopt;
    const bool bothWays = m_bothWays->isChecked();
    // The dialog is hidden before the signal goes out, so a message box opened by a directly
    // connected receiver does not compete with it.
    accept();
    emit chosen(to.value_or(-1), bothWays);
}

} // namespace trovela
