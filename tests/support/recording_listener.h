#pragma once

// A view of an Editor that records what it is told after each action.

#include "editor/editor.h"

#include <vector>

namespace trovela::test {

class RecordingListener : public EditorListener {
  public:
    explicit RecordingListener(Editor& editor) : m_editor(editor) { editor.addListener(*this); }
    ~RecordingListener() override { m_editor.removeListener(*this); }
    RecordingListener(const RecordingListener&) = delete;
    RecordingListener& operator=(const RecordingListener&) = delete;

    void editorChanged(const EditorChange& change) override { changes.push_back(change); }

    /// The changes told that concern the document as a whole.
    std::vector<EditorChange> documentChanges() const {
        std::vector<EditorChange> found;
        for (const EditorChange& change : changes) {
            if (change.document != DocumentEvent::None) {
                found.push_back(change);
            }
        }
        return found;
    }

    std::vector<EditorChange> changes;

  private:
    Editor& m_editor;
};

} // namespace trovela::test
