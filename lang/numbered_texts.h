#pragma once

// Texts that carry counts and point numbers: the words for a count in the form each
// language asks for it ("1 link", "2 связи", "5 связей"), and the window's texts built
// on them. %1, %2, ... stand for the numbers, as in the other tables.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace trovela {

/// The nouns that stand after a count.
enum class CountedNoun {
    Finding, ///< what the checker finds
    Error,   ///< a finding of the error level
    Link,    ///< a link of a point
};

/// The number and the noun in the form the number takes in the language with this code:
/// English and French by one or more (French "0 lien", "1 lien", "2 liens"), Russian by its
/// three forms ("1 связь", "2 связи", "5 связей", "21 связь").
std::string countText(std::int64_t count, CountedNoun noun, char code);

/// The map's faults pane: "38 findings, 2 errors".
std::string findingsCountText(std::int64_t findings, std::int64_t errors, char code);

/// The note under the link grid when a point has more links than its rows:
/// "16 of 20 links shown".
std::string linksShownText(std::int64_t shown, std::int64_t total, char code);

/// Texts of Edit > Delete link… and its list.
enum class LinkListText {
    Title,   ///< caption of the list's window
    Prompt,  ///< above the list: %1 the point on show
    Row,     ///< one link: %1 its place among the point's links (from 1), %2 its target, %3 its
             ///< distance
    NoLinks, ///< the list of a point without links: %1 the point
};

/// A text of the link list with %1, %2, ... replaced by the arguments in turn.
std::string linkListText(LinkListText text, char code,
                         std::initializer_list<std::string> arguments = {});

/// What the window says of the point it shows after another program changed the file.
enum class SamePointText {
    Kept,  ///< the point is still where it was: %1
    Moved, ///< the same point now has another index: %1 before, %2 now
    Lost,  ///< no record like it is left near it: %1 before, %2 the point shown instead
};

std::string samePointText(SamePointText text, char code, std::int64_t before, std::int64_t now);

/// The map's right-click items that name their points.
enum class MapMenuText {
    ShowPoint,   ///< "Show point 57"
    AddLinkHere, ///< "Add link from point 12 to point 57": %1 the point on show, %2 the one clicked
};

std::string mapMenuText(MapMenuText text, char code, std::int64_t first, std::int64_t second = 0);

} // namespace trovela
