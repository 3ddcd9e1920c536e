#pragma once

// The one way every action changes a document, in the editor, in the command-line tool
// and in undo: it takes the document's lock, compares the file with what the action
// last saw of it and writes nothing when another program changed it, makes the run's
// backup before the first write to the file, writes, and says what the file is now.
// What it wrote before and after is kept by the caller for undo and redo.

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

/// What an action last saw of its document: the file's fingerprint, the header's point
/// count and, once known, the digest of the bytes it held (see content_digest.h).
struct DocumentStamp {
    DocumentStamp() = default;
    DocumentStamp(const FileFingerprint& file, std::int32_t pointCount,
                  std::optional<std::uint64_t> digest = std::nullopt)
        : file(file), pointCount(pointCount), digest(digest) {}

    FileFingerprint file;
    std::int32_t pointCount = 0;
    /// Known after this program's own writes: what it left in the file.
    std::optional<std::uint64_t> digest;
    /// False when the write was made but the file could not be looked at after it: the
    /// fingerprint is then empty, so that the next action reads the file again.
    bool readBack = true;

    /// The same file as the file system tells it, with the same count. The digest
    /// describes the same bytes and takes no part.
    bool operator==(const DocumentStamp& other) const {
        return file == other.file && pointCount == other.pointCount;
    }
};

/// Whether the file open in file, whose fingerprint is now, still holds what seen
/// describes. The same fingerprint says so at once; a different identity or size says
/// it changed. When only its times differ (a program touched it, or wrote it in place
/// and set its modification time back), the file is read whole and compared with the
/// digest of what this program last left there: equal, it is unchanged; different, or
/// no digest known yet, it changed.
Result<bool> holdsWhatWasSeen(const FileHandle& file, const FileFingerprint& now,
                              const DocumentStamp& seen);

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
/// the file at path, holding the document's lock throughout (Locked when another
/// writer kept it). Refused with FileChanged, nothing written, when the file it opened
/// is not the one seen describes, or is no longer the file at path. In place the header
/// is not read again: the fingerprint stands for it, and the count stays as seen unless
/// a patch writes it. A write that fails part way puts the old bytes back: WriteFailed
/// or NoSpace then mean the file is as it was, MaybeDamaged that even that failed. A
/// write whose file could not be looked at afterwards is still a write (see readBack).
Result<DocumentStamp> commitInPlace(const std::filesystem::path& path, FileHandle& document,
                                    const DocumentStamp& seen, std::span<const Patch> patches,
                                    RunBackups& backups);

/// Puts the prepared bytes, whose header counts pointCount points, in place of the file
/// at path, holding the document's lock throughout. The file is compared with seen
/// just before: when another program changed it, the prepared bytes are dropped
/// unwritten (FileChanged). The errors mean what commitInPlace's mean.
Result<DocumentStamp> commitReplacement(const std::filesystem::path& path,
                                        PreparedReplacement prepared, const DocumentStamp& seen,
                                        std::int32_t pointCount, RunBackups& backups);

/// Writes bytes, whose header counts pointCount points, as a new file at path, where
/// the action saw no file. When one appeared meanwhile it is left alone (FileChanged).
Result<DocumentStamp> commitNewFile(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, std::int32_t pointCount);

} // namespace trovela
