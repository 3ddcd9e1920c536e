#pragma once

// The Edit menu's items as a view of the editor: Undo and Redo name the steps the
// history offers, the structural edits can be chosen while a document is open (Delete
// point saying why not on a file's only point), and End route here while a route is open.

#include "editor/editor.h"

class QAction;

namespace trovela {

class EditMenu : public EditorListener {
  public:
    struct Items {
        QAction* undo;
        QAction* redo;
        QAction* deletePoint;
        QAction* addLink;
        QAction* movePoint;
        QAction* endRoute;
    };
    /// Follows editor from now until it is destroyed.
    EditMenu(Editor& editor, Items items);
    ~EditMenu() override;
    EditMenu(const EditMenu&) = delete;
    EditMenu& operator=(const EditMenu&) = delete;

    void editorChanged(const EditorChange& change) override;
    /// Shows the items as the editor stands, in its language.
    void show();

  private:
    Editor& m_editor;
    Items m_items;
};

} // namespace trovela
