/*
 * Builds a button row in which Cancel closes the dialog by itself, while OK only runs the callback
 * it was given.
 */
#include "window/dialog_buttons.h"

#include "lang/ui_texts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace trovela {

QHBoxLayout* okCancelRow(QDialog& dialog, const QString& prefix, char languageCode,
                         std::function<void()> ok) {
    auto* okButton = new QPushButton(QString::fromUtf8(addLinkOk), &dialog);
    okButton->setObjectName(prefix + QStringLiteral("Ok"));
    okButton->setDefault(true);
    auto* cancel =
        new QPushButton(QString::fromUtf8(editText(EditText::Cancel, languageCode)), &dialog);
    cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    // The callback has to call accept() to close the dialog, and can keep it open by returning
    // without doing so.
    QObject::connect(okButton, &QPushButton::clicked, &dialog, std::move(ok));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Made without a parent: the caller must add the row to a layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    return buttons;
}

} // namespace trovela
