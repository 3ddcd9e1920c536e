#pragma once

// The texts that say why an action did nothing, or what else an edit ended: one caption
// and one body in each of the three languages, with %1, %2, ... for the numbers.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace trovela {

enum class Explanation {
    OnlyPoint,             ///< Delete point on the file's only point: %1 the point
    LinkToItself,          ///< Add link from a point to itself: %1
    LinkExists,            ///< Add link where that link exists: %1 to %2
    LinkBackExists,        ///< Add link both ways where the way back exists: %1 to %2
    NoSuchPoint,           ///< Add link to an index that is no point: %1, %2 the last index
    NoDistance,            ///< Add link between points too far apart for a float32: %1, %2
    NoLinkFrom,            ///< deleting the links from %1 to %2 where there is none
    NoLinkBetween,         ///< deleting the links between %1 and %2 where there is none
    FileFull,              ///< Add on a file that holds %1 points, the most there can be
    FileGone,              ///< a save to a file that is gone or no file any more
    UndoRefused,           ///< Undo when the file no longer holds what the step left
    RedoRefused,           ///< Redo likewise
    RouteEndedDeleted,     ///< the route's previous point %1 was deleted
    RouteEndedLinkAdded,   ///< a link was added from the route's previous point %1
    RouteEndedLinkDeleted, ///< a link of the route's previous point %1 was deleted
    RouteEndedUndo,        ///< Undo or Redo left no route open
    NotOpened,             ///< a file that could not be opened: %1 stands for the reason
};

struct ExplainedText {
    std::string caption;
    std::string body;

    bool operator==(const ExplainedText&) const = default;
};

/// The explanation in the language with this code (English for an unknown code).
ExplainedText explanationText(Explanation explanation, char code,
                              std::initializer_list<std::int64_t> numbers = {});

/// The explanation NotOpened, its %1 replaced by reason.
ExplainedText notOpenedText(char code, const std::string& reason);

} // namespace trovela
