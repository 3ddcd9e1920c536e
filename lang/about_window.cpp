/*
 * Builds a small non-modal dialog from labels and one button at fixed pixel positions, with no
 * layout. The constructor creates the widgets empty, then has setTexts fill them for a language
 * code, so a later call can switch language without rebuilding anything.
 */
#include "lang/about_window.h"

#include "lang/ui_texts.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace trovela {

namespace {

// The length is passed along because a string_view need not end in a null byte.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The program's icon at 32 x 32; a drawn route of three linked points when the
/// application carries none.
QPixmap iconPixmap() {
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull()) {
        return appIcon.pixmap(32, 32);
    }
    QPixmap pixmap(32, 32);
    // A new pixmap's pixels are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    const QPointF points[] = {{6, 26}, {16, 8}, {26, 22}};
    painter.drawPolyline(points, 3);
    painter.setBrush(QColor(137, 215, 111));
    // Drawn after the line so the discs cover its corners. With radius 4 the disc at (6, 26) spans
    // x 2 to 10 and y 22 to 30, inside the pixmap.
    for (const auto& p : points) {
        painter.drawEllipse(p, 4, 4);
    }
    return pixmap;
}

// The parent owns the label and deletes it.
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
    // Closing deletes the object, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(331, 150);

    m_icon = placedLabel(this, "picIcon", {16, 16, 32, 32});
    m_icon->setPixmap(iconPixmap());
    m_title = placedLabel(this, "lblTitle", {70, 16, 259, 16});
    m_version = placedLabel(this, "lblVersion", {70, 32, 259, 15});
    m_description = placedLabel(this, "op", {70, 56, 259, 38});
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_author = placedLabel(this, "Label1", {72, 104, 265, 17});
    m_contact = placedLabel(this, "Label2", {72, 128, 257, 17});

    m_ok = new QPushButton(fromUtf8("OK"), this);
    m_ok->setObjectName("cmdOK");
    m_ok->setGeometry(232, 120, 84, 23);
    // Enter presses the default button; Esc rejects the dialog. Both close it.
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // The button covers x 232 to 315 from y 120, the contact label x 72 to 328 from y 128; on top,
    // the button gets the clicks where they overlap.
    m_ok->raise();

    setTexts(languageCode);
}

// Needs the labels to exist, hence its place last in the constructor. The author and contact lines
// are the same in every language.
void AboutWindow::setTexts(char languageCode) {
    const auto texts = aboutTexts(languageCode, TROVELA_VERSION_MAJOR, TROVELA_VERSION_MINOR);
    setWindowTitle(fromUtf8(texts.caption));
    m_title->setText(fromUtf8(texts.title));
    m_version->setText(fromUtf8(texts.version));
    m_description->setText(fromUtf8(texts.description));
    m_author->setText(QStringLiteral(TROVELA_AUTHOR_LINE));
    m_contact->setText(QStringLiteral(TROVELA_CONTACT_LINE));
}

} // namespace trovela
