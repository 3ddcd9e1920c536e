#include "window/about_window.h"

#include "lang/ui_texts.h"
#include "widgets/artwork.h"

#include <QLabel>
#include <QPushButton>

namespace trovela {

namespace {

QLabel* placedLabel(QWidget* parent, const char* name, const QRect& place) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

} // namespace

AboutWindow::AboutWindow(char languageCode) {
    setObjectName("frmAbout");
    // A tool window keeps out of the taskbar; only a title and a close button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Tool windows are left out of "last window closed" by default; this one counts,
    // so the program runs on while it is open after the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, true);
    setModal(false);
    resize(331, 150);

    m_icon = placedLabel(this, "picIcon", {16, 16, 32, 32});
    m_icon->setPixmap(trovelaIcon().pixmap(32, 32));
    m_title = placedLabel(this, "lblTitle", {70, 16, 259, 16});
    m_version = placedLabel(this, "lblVersion", {70, 32, 259, 15});
    m_description = placedLabel(this, "op", {70, 56, 259, 38});
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_author = placedLabel(this, "Label1", {72, 104, 265, 17});
    m_contact = placedLabel(this, "Label2", {72, 128, 257, 17});

    m_ok = new QPushButton(QString::fromUtf8("OK"), this);
    m_ok->setObjectName("cmdOK");
    m_ok->setGeometry(232, 120, 84, 23);
    // Enter presses the default button; Esc rejects the dialog. Both close it.
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_ok->raise();

    setTexts(languageCode);
}

void AboutWindow::setTexts(char languageCode) {
    const auto texts = aboutTexts(languageCode, TROVELA_VERSION_MAJOR, TROVELA_VERSION_MINOR);
    setWindowTitle(QString::fromUtf8(texts.caption));
    m_title->setText(QString::fromUtf8(texts.title));
    m_version->setText(QString::fromUtf8(texts.version));
    m_description->setText(QString::fromUtf8(texts.description));
    m_author->setText(QStringLiteral(TROVELA_AUTHOR_LINE));
    m_contact->setText(QStringLiteral(TROVELA_CONTACT_LINE));
}

} // namespace trovela
