#pragma once

// What the window says when a move of a point was refused, the same whether the move
// came from Edit > Move point… or from the map.

#include "editor/editor.h"

namespace trovela {

/// Says through feedback, in the language of code, why outcome's move was refused;
/// nothing for a move that was made or that failed for another reason.
void tellMoveRefusal(const StructuralOutcome& outcome, char code, Feedback& feedback);

} // namespace trovela
