#pragma once

// The kinds of edit a check.bin takes, one for each way the editor writes it: the
// history records each write under its kind, and the interface names it by kind.

namespace trovela {

enum class EditKind {
    Y,           ///< the Y save of a point
    Z,           ///< the Z save
    Np,          ///< the N.P. save
    Nen,         ///< the save of the seven nen fields
    LinkTarget,  ///< a link's new target from the number-input dialog
    LinkRow,     ///< the save of a link row
    Add,         ///< Add of a point, with its route step
    DeletePoint, ///< the deletion of a point with the links into it
    AddLink,     ///< a new link (both ways: two)
    DeleteLink,  ///< the deletion of a link row
    // Edits on several points at once, the point the first of them:
    DeletePoints,     ///< their deletion
    PointsY,          ///< their Y set or shifted
    DeleteLinksAmong, ///< the deletion of every link among them
    LinksTwoWay,      ///< the missing back links among them added
    MovePoint,   ///< a point's new coordinates and place
    Fix,         ///< a fix of the checker's findings
    EndRoute,    ///< the route ended by choice: its open slot removed
    JoinRoute,   ///< the route ended on a point of the file: its open slot leads there
};

} // namespace trovela
