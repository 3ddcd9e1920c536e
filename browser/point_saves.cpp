/*
 * Answers each of these four point saves with Refused, without looking at its arguments or
 * touching the editor's state.
 */
#include "browser/editor.h"

namespace trovela {

Status Editor::saveY(std::optional<double>) { return Error{ErrorCode::Refused}; }
Status Editor::saveZ(std::optional<double>) { return Error{ErrorCode::Refused}; }
Status Editor::saveNp(double, Feedback&) { return Error{ErrorCode::Refused}; }
Status Editor::saveNen(const NenInput&) { return Error{ErrorCode::Refused}; }

} // namespace trovela
