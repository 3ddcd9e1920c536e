/*
 * One deque holds done steps, then undone ones, split at m_done: recording cuts off the undone
 * tail, undo and redo only move the split, and m_bytes is adjusted with every push and pop.
 */
#include "editor/history.h"

namespace trovela {

void History::record(HistoryStep step) {
    while (m_steps.size() > m_done) {
        m_bytes -= m_steps.back().memoryBytes();
        m_steps.pop_back();
    }
    m_bytes += step.memoryBytes();
    m_steps.push_back(std::move(step));
    ++m_done;
    while (!m_steps.empty() && m_bytes > m_limit) {
        dropOldest();
    }
}

void History::dropOldest() {
    m_bytes -= m_steps.front().memoryBytes();
    m_steps.pop_front();
    if (m_done > 0) {
        --m_done;
    }
}

const HistoryStep* History::undoStep() const {
    // With three steps and m_done at 2, Undo gets index 1 and Redo index 2.
    return m_done > 0 ? &m_steps[m_done - 1] : nullptr;
}

const HistoryStep* History::redoStep() const {
    return m_done < m_steps.size() ? &m_steps[m_done] : nullptr;
}

void History::undone() {
    if (m_done > 0) {
        --m_done;
    }
}

void History::redone() {
    if (m_done < m_steps.size()) {
        ++m_done;
    }
}

void History::clear() {
    m_steps.clear();
    m_done = 0;
    m_bytes = 0;
}

} // namespace trovela
