/*
 * Lets the user pick one of a point's links for deletion, and keeps a note and a menu item in step
 * with the link counts of the point on show. openLinkList reads the links from the editor, opens
 * the dialog on them and passes the chosen row back to the editor. MoreLinks works apart from the
 * dialog: it stores two counts on editor changes, and show() derives both the note and the item's
 * state from them.
 */
#include "window/link_list_dialog.h"

#include "lang/numbered_texts.h"
#include "lang/ui_texts.h"
#include "widgets/fonts.h"
#include "widgets/number_text.h"
#include "window/dialog_buttons.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovela {

LinkListDialog::LinkListDialog(std::int32_t point, const std::vector<ListedLink>& links,
                               char languageCode, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("linkListDialog"));
    setWindowTitle(QString::fromStdString(linkListText(LinkListText::Title, languageCode)));
    const std::string index = std::to_string(point);
    auto* prompt = new QLabel(
        QString::fromStdString(linkListText(
            links.empty() ? LinkListText::NoLinks : LinkListText::Prompt, languageCode, {index})),
        this);
    prompt->setObjectName(QStringLiteral("linkListPrompt"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("linkList"));
    for (const ListedLink& listed : links) {
        auto* item = new QListWidgetItem(QString::fromStdString(
            linkListText(LinkListText::Row, languageCode,
                         {std::to_string(listed.row + 1), std::to_string(listed.link.target),
                          formatFloat(listed.link.distance).toStdString()})));
        // The item keeps the zero-based row that chosen emits, while its text counts from one: row
        // 0 reads as 1.
        item->setData(Qt::UserRole, listed.row);
        m_list->addItem(item);
    }
    // With the first row current, the Delete button has a link to act on from the start.
    if (!links.empty()) {
        m_list->setCurrentRow(0);
    }
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { ok(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_list);
    layout->addLayout(
        okCancelRow(*this, QStringLiteral("linkList"), languageCode, [this] { ok(); }));
    // Finds the button by the name okCancelRow builds from the prefix above, so it must run after
    // that call. With a different prefix the lookup finds nothing, and the button keeps its OK
    // caption and stays enabled.
    if (auto* remove = findChild<QPushButton*>(QStringLiteral("linkListOk"))) {
        remove->setText(QString::fromUtf8(editText(EditText::DeleteButton, languageCode)));
        remove->setEnabled(!links.empty());
    }
}

void LinkListDialog::ok() {
    const QListWidgetItem* item = m_list->currentItem();
    // An empty list has no current item.
    if (!item) {
        return;
    }
    const auto row = static_cast<std::int32_t>(item->data(Qt::UserRole).toInt());
    accept();
    emit chosen(row);
}

MoreLinks::MoreLinks(Editor& editor, QLabel& note, QAction& item)
    : m_editor(editor), m_note(note), m_item(item) {
    // The counts are still zero here, so show() hides the note and disables the item until a point
    // is reported.
    m_editor.addListener(*this);
    show();
}

MoreLinks::~MoreLinks() {
    m_editor.removeListener(*this);
}

void MoreLinks::editorChanged(const EditorChange& change) {
    // Both counts come from the same view: the links it carries for the grid, and the point's own
    // total, or 0 without a point. A change that neither shows a point nor leaves the editor
    // without a document keeps the old counts.
    if (change.pointShown) {
        const PointView& view = *change.pointShown;
        m_shown = static_cast<int>(view.links.size());
        m_total = view.point ? view.point->linkCount : 0;
    } else if (change.document == DocumentEvent::Closed || !m_editor.hasDocument()) {
        m_shown = m_total = 0;
    } else {
        return;
    }
    show();
}

void MoreLinks::languageChanged() {
    show();
}

void MoreLinks::show() {
    // Set before the early return below, because a point whose links all fit the grid still needs
    // the item. With 16 rows, 16 links hide the note and 17 show it.
    m_item.setEnabled(m_editor.hasDocument() && m_total > 0);
    if (m_total <= linkGridRows) {
        m_note.hide();
        return;
    }
    m_note.setText(
        QString::fromStdString(linksShownText(m_shown, m_total, m_editor.languageCode())));
    m_note.show();
}

QLabel* makeMoreLinksNote(QWidget& frame) {
    // Above Find and Add, right of the search range's caption: under the grid's
    // distance and save columns, where the design leaves the frame empty.
    auto* note = new QLabel(&frame);
    note->setObjectName(QStringLiteral("moreLinksNote"));
    note->setGeometry(284, 5, 113, 26);
    note->setFont(controlFont({FontFace::MsSansSerif, 7.0, false}));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    note->setPalette(palette);
    // Hidden explicitly, or it would appear together with its frame; MoreLinks::show() decides
    // from then on.
    note->hide();
    return note;
}

void openLinkList(Editor& editor, QWidget& parent) {
    // No result is not the same as an empty list: an empty one still opens the dialog, with the
    // no-links prompt and Delete disabled.
    const auto links = editor.linksOfPointOnShow();
    if (!links) {
        return;
    }
    auto* dialog =
        new LinkListDialog(editor.currentPoint(), *links, editor.languageCode(), &parent);
    // show() returns at once, so the dialog has to delete itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing else takes input meanwhile: the point on show stays.
    dialog->setWindowModality(Qt::ApplicationModal);
    // The row counts within the links read above, so it fits only while that point and its links
    // stay unchanged. The editor is captured by reference and must outlive the connection.
    QObject::connect(dialog, &LinkListDialog::chosen, &parent,
                     [&editor](std::int32_t row) { editor.deleteLinkAt(row); });
    dialog->show();
}

} // namespace trovela
