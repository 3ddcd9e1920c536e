#pragma once

// Edit > Delete link…: every link of the point on show in a list, the rows past the link
// grid's 16 too, and the note under the grid that says how many of its links the grid
// shows when it has more than the grid's rows.

#include "editor/editor.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QAction;
class QLabel;
class QListWidget;

namespace trovela {

/// The list of Edit > Delete link…, with its texts in one language. It only collects the
/// choice; Delete then emits the row of the link chosen and closes.
class LinkListDialog : public QDialog {
    Q_OBJECT
  public:
    LinkListDialog(std::int32_t point, const std::vector<ListedLink>& links, char languageCode,
                   QWidget* parent = nullptr);

  signals:
    /// The link chosen, by its row among the point's links.
    void chosen(std::int32_t row);

  private:
    void ok();

    QListWidget* m_list = nullptr;
};

/// Follows the editor: shows the note under the grid for a point with more links than
/// the grid's rows, and enables Edit > Delete link… for a point that has links.
class MoreLinks : public EditorListener {
  public:
    /// note lies in free space under the grid; item is Edit > Delete link….
    MoreLinks(Editor& editor, QLabel& note, QAction& item);
    ~MoreLinks() override;
    MoreLinks(const MoreLinks&) = delete;
    MoreLinks& operator=(const MoreLinks&) = delete;

    void editorChanged(const EditorChange& change) override;
    /// Writes the note again in the editor's language.
    void languageChanged();

  private:
    void show();

    Editor& m_editor;
    QLabel& m_note;
    QAction& m_item;
    /// The point on show: how many links its grid shows, and how many it has.
    int m_shown = 0;
    int m_total = 0;
};

/// The note under the link grid, made inside frame at its free top right corner.
QLabel* makeMoreLinksNote(QWidget& frame);

/// Opens the list of the point on show's links; the link chosen is deleted as Delete link
/// of its grid row deletes one. Nothing when no point's links can be read.
void openLinkList(Editor& editor, QWidget& parent);

} // namespace trovela
