#pragma once

// The undo history of the open document: one step per write, the newest last, each
// with the bytes it changed and the route state it found and left. It is bounded in
// memory: beyond the limit the oldest steps go first.

#include "lang/ui_texts.h"
#include "waypoint/commit.h"
#include "waypoint/route_state.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace trovela {

/// What a step changes in the editor besides the file's bytes.
struct RouteSnapshot {
    RouteState route;
    RouteOptions options;
    std::int32_t pointCount = 0;
    std::int32_t shownPoint = 0; ///< the point on show, by its index
};

/// One write of the editor, as undo and redo need it.
struct HistoryStep {
    EditKind kind = EditKind::Y;
    std::int32_t point = 0; ///< the point it touched; for Add the new point's index
    ByteChange change;
    RouteSnapshot before; ///< the editor as the step found it
    RouteSnapshot after;  ///< and as it left it

    /// Bytes of memory the step holds.
    std::size_t memoryBytes() const { return sizeof(*this) + change.memoryBytes(); }
};

class History {
  public:
    static constexpr std::size_t defaultLimit = std::size_t{64} << 20;
    explicit History(std::size_t limit = defaultLimit) : m_limit(limit) {}

    /// Records a step just done. The steps undone before it can no longer be redone; then
    /// the oldest steps go while all of them hold more than the limit, the new one too
    /// when it alone is larger.
    void record(HistoryStep step);
    /// The step Undo takes back, or nothing.
    const HistoryStep* undoStep() const;
    /// The step Redo makes again, or nothing.
    const HistoryStep* redoStep() const;
    /// After the undo step was taken back: it becomes the redo step.
    void undone();
    /// After the redo step was made again: it becomes the undo step.
    void redone();
    void clear();

    /// Steps held, done and undone.
    std::size_t size() const { return m_steps.size(); }
    /// Steps done: Undo can take back this many in turn.
    std::size_t done() const { return m_done; }
    /// Bytes of memory all steps hold.
    std::size_t memoryBytes() const { return m_bytes; }
    std::size_t limit() const { return m_limit; }

  private:
    void dropOldest();

    std::deque<HistoryStep> m_steps;
    std::size_t m_done = 0; ///< the first m_done steps are done, the rest undone
    std::size_t m_bytes = 0;
    std::size_t m_limit;
};

} // namespace trovela
