// How the editor tells its listeners what an action changed: collected while the action
// runs, told once when the outermost action ends.

#include "editor/editor.h"

#include <algorithm>
#include <utility>

namespace trovela {

void Editor::addListener(EditorListener& listener) {
    m_listeners.push_back(&listener);
}

void Editor::removeListener(EditorListener& listener) {
    std::erase(m_listeners, &listener);
}

Editor::Announcement::Announcement(Editor& editor) : m_editor(editor) {
    if (m_editor.m_actionDepth++ == 0) {
        m_editor.m_change = {};
        m_editor.m_routeBefore = m_editor.m_route;
        m_editor.m_routeOptionsBefore = m_editor.m_routeOptions;
    }
}

Editor::Announcement::~Announcement() {
    if (--m_editor.m_actionDepth == 0) {
        m_editor.announce();
    }
}

void Editor::noteDocument(DocumentEvent event, std::optional<std::int32_t> pointCount) {
    m_change.document = event;
    m_change.pointCount = pointCount;
}

void Editor::noteWritten(std::int32_t first, std::int32_t last, bool countChanged) {
    if (!m_change.written) {
        m_change.written = WrittenPoints{first, last, countChanged};
        return;
    }
    WrittenPoints& written = *m_change.written;
    written.first = std::min(written.first, first);
    written.last = std::max(written.last, last);
    written.countChanged = written.countChanged || countChanged;
}

void Editor::noteRewritten(std::int32_t countBefore) {
    noteWritten(0, m_pointCount - 1, m_pointCount != countBefore);
}

void Editor::announce() {
    m_change.routeChanged = m_change.routeChanged || !(m_route == m_routeBefore) ||
                            !(m_routeOptions == m_routeOptionsBefore);
    if (m_change.empty()) {
        return;
    }
    // Taken out first: a listener may start another action, which collects its own.
    const EditorChange change = std::exchange(m_change, {});
    const std::vector<EditorListener*> listeners = m_listeners;
    for (EditorListener* listener : listeners) {
        // One that an earlier listener's action unsubscribed is told no more.
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) {
            listener->editorChanged(change);
        }
    }
}

} // namespace trovela
