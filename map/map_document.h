#pragma once

// The map's own settings for one check.bin, kept beside it in FILE.trovela-map: the
// picture under the map, the pairs that place it and its opacity. A small JSON document
// that the map reads when it opens the file and writes when the user places a picture;
// the check.bin itself is never touched.
//
//   {
//     "format": "trovela-map",
//     "version": 1,
//     "picture": "pictures/city.png",
//     "opacity": 60,
//     "rotation": true,
//     "pairs": [
//       {"picture": [120.5, 88], "world": [-1500, 320.25]},
//       {"picture": [4000, 3100], "world": [1210.5, -960]}
//     ]
//   }

#include "map/picture_fit.h"
#include "waypoint/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovela {

struct MapDocument {
    /// As written: relative to the check.bin's folder when the picture lies below it,
    /// else absolute (UTF-8 in the file).
    std::filesystem::path picture;
    /// None, or two and more that fit a placement (see fitPlacement).
    std::vector<PlacementPair> pairs;
    int opacity = 100;    ///< percent, 0 to 100
    bool rotation = true; ///< the pairs are fitted with a rotation
    bool operator==(const MapDocument&) const = default;
};

/// FILE.trovela-map beside the check.bin FILE (its whole name, extension included).
std::filesystem::path mapDocumentPath(const std::filesystem::path& checkBin);

/// The document as it is written: keys in a fixed order, numbers in their shortest
/// exact digits, one pair a line, a newline at the end.
std::string mapDocumentText(const MapDocument& document);
/// The document a text holds; Malformed (with the byte offset of the fault where there
/// is one) for anything else: not JSON, another format, a key of the wrong kind, an
/// opacity outside 0 to 100, one pair, pairs that place nothing. Keys it does not know
/// are passed over.
Result<MapDocument> parseMapDocument(std::string_view text);

/// The document kept for a check.bin: none when there is no FILE.trovela-map (or an
/// empty one); the open's error when it is no regular file or cannot be read; Malformed.
Result<std::optional<MapDocument>> readMapDocument(const std::filesystem::path& checkBin);
/// Writes the document for a check.bin through a temporary file that then takes its
/// name, so that a crash leaves the old document or the new one.
Status writeMapDocument(const std::filesystem::path& checkBin, const MapDocument& document);

/// How a picture at path is written for a check.bin: relative to its folder when it lies
/// below it, else absolute.
std::filesystem::path storedPicturePath(const std::filesystem::path& checkBin,
                                        const std::filesystem::path& picture);
/// The picture a document names, for a check.bin.
std::filesystem::path resolvedPicturePath(const std::filesystem::path& checkBin,
                                          const std::filesystem::path& stored);

} // namespace trovela
