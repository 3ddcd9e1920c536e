#pragma once

// The one way every action changes a document, in the editor, in the command-line tool
// and in undo: it compares the file with what the action last saw of it and writes
// nothing when another program changed it, makes the run's backup before the first
// write to the file, writes, and says what the file is now. What it wrote before and
// after is kept by the caller for undo and redo.

#include "waypoint/backup.h"
#include "waypoint/file_access.h"
#include "waypoint/image_delta.h"
#include "waypoint/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace trovela {

/// What an action last saw of its document: the file's fingerprint and the header's
/// point count.
struct DocumentStamp {
    FileFingerprint file;
    std::int32_t pointCount = 0;

    bool operator==(const DocumentStamp&) const = default;
};

/// Bytes written in place: what the file held at offset before, and holds after.
struct Patch {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

/// What one commit changed: enough to take it back and to make it again.
struct ByteChange {
    std::vector<Patch> patches;      ///< written in place, in this order
    std::optional<ImageDelta> image; ///< or the whole file rewritten
    /// Bytes of memory the record holds.
    std::size_t memoryBytes() const;
};

/// The patches that take the file back: before and after swapped, in reverse order.
std::vector<Patch> reversedPatches(std::span<const Patch> patches);

/// Writes patches in place through document, a handle the action opened for writing on
/// the file at path. Refused with FileChanged, nothing written, when the file it opened
/// is not the one seen describes. In place the header is not read again: the identity,
/// size and modification time stand for it, and the count stays as seen unless a
/// patch writes it.
Result<DocumentStamp> commitInPlace(const std::filesystem::path& path, FileHandle& document,
                                    const DocumentStamp& seen, std::span<const Patch> patches,
                                    RunBackups& backups);

/// Puts the prepared bytes, whose header counts pointCount points, in place of the file
/// at path. The file is compared with seen just before: when another program changed
/// it, the prepared bytes are dropped unwritten (FileChanged).
Result<DocumentStamp> commitReplacement(const std::filesystem::path& path,
                                        PreparedReplacement prepared, const DocumentStamp& seen,
                                        std::int32_t pointCount, RunBackups& backups);

/// Writes bytes, whose header counts pointCount points, as a new file at path, where
/// the action saw no file. When one appeared meanwhile it is left alone (FileChanged).
Result<DocumentStamp> commitNewFile(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, std::int32_t pointCount);

} // namespace trovela
