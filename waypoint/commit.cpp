#include "waypoint/commit.h"

#include "waypoint/content_digest.h"
#include "waypoint/document_lock.h"
#include "waypoint/waypoint_file.h"

#include <algorithm>

namespace trovela {

// Counts the capacity of the byte buffers rather than their size, since that is the memory they
// hold on to.
std::size_t ByteChange::memoryBytes() const {
    std::size_t total = sizeof(*this) + (image ? image->memoryBytes() : 0);
    for (const Patch& patch : patches) {
        total += sizeof(Patch) + patch.before.capacity() + patch.after.capacity();
    }
    return total;
}

// Patches may overlap, so undoing them takes the reverse order: after 1 to 2 and then 2 to 3 at
// one offset, the result writes 2 and then 1.
std::vector<Patch> reversedPatches(std::span<const Patch> patches) {
    std::vector<Patch> reversed;
    reversed.reserve(patches.size());
    for (auto patch = patches.rbegin(); patch != patches.rend(); ++patch) {
        reversed.push_back({patch->offset, patch->after, patch->before});
    }
    return reversed;
}

namespace {

/// The count the header holds once patches are written over seenCount.
std::int32_t countAfter(std::int32_t seenCount, std::span<const Patch> patches) {
    // Replays the patches on the count's four bytes alone, so the file need not be read again. A
    // patch may cover only some of them, and a later one wins, as in the file.
    std::uint8_t header[4];
    storeInt32(header, seenCount);
    for (const Patch& patch : patches) {
        for (std::size_t i = 0; i < patch.after.size(); ++i) {
            const std::int64_t at =
                patch.offset + static_cast<std::int64_t>(i) - layout::pointCountOffset;
            if (at >= 0 && at < 4) {
                header[at] = patch.after[i];
            }
        }
    }
    return loadInt32(header);
}

} // namespace

Result<bool> holdsWhatWasSeen(const FileHandle& file, const FileFingerprint& now,
                              const DocumentStamp& seen) {
    if (now == seen.file) {
        return true;
    }
    if (!now.sameFileAndSize(seen.file) || !seen.digest) {
        return false;
    }
    auto digest = contentDigest(file);
    if (!digest) {
        return digest.error();
    }
    return *digest == *seen.digest;
}

namespace {

/// The file at path is still the one open in file: no other program renamed another
/// over it (a backup of the document's own name would have).
bool stillAtPath(const std::filesystem::path& path, const FileHandle& file) {
    auto there = fingerprintOf(path);
    const FileFingerprint& held = file.fingerprintAtOpen();
    return there && there->device == held.device && there->file == held.file;
}

/// FileChanged unless the file open in document is the one at path and holds what seen
/// describes; the fingerprint it has now otherwise.
Result<FileFingerprint> checkedAgainst(const std::filesystem::path& path,
                                       const FileHandle& document, const DocumentStamp& seen) {
    if (!stillAtPath(path, document)) {
        return Error{ErrorCode::FileChanged};
    }
    auto now = document.fingerprint();
    if (!now) {
        return now.error();
    }
    auto same = holdsWhatWasSeen(document, *now, seen);
    if (!same) {
        return same.error();
    }
    if (!*same) {
        return Error{ErrorCode::FileChanged};
    }
    return *now;
}

/// What a write left, from the fingerprint it reads back: a few tries, since a write
/// already made must not be reported as failed for want of a look at it afterwards.
template <typename Look>
DocumentStamp afterWrite(Look look, std::int32_t pointCount, std::optional<std::uint64_t> digest) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto now = look()) {
            return DocumentStamp{*now, pointCount, digest};
        }
    }
    DocumentStamp unread{FileFingerprint{}, pointCount};
    unread.readBack = false;
    return unread;
}

/// Writes patches[0..count) back in reverse, each's before bytes over its after bytes.
bool takeBack(FileHandle& document, std::span<const Patch> patches, std::size_t count) {
    bool restored = true;
    for (std::size_t i = count; i-- > 0;) {
        restored = document.writeAt(patches[i].offset, patches[i].before).ok() && restored;
    }
    return restored && document.flush().ok();
}

} // namespace

Result<DocumentStamp> commitInPlace(const std::filesystem::path& path, FileHandle& document,
                                    const DocumentStamp& seen, std::span<const Patch> patches,
                                    RunBackups& backups) {
    // On the document's own handle: whether it is still the file at path is checked next.
    auto lock = DocumentLock::onHandle(document);
    if (!lock) {
        return lock.error();
    }
    if (auto checked = checkedAgainst(path, document, seen); !checked) {
        return checked.error();
    }
    // What the file holds before the first write, kept up to date with each patch.
    std::optional<std::uint64_t> digest = seen.digest;
    if (!digest) {
        if (auto read = contentDigest(document)) {
            digest = *read;
        }
    }
    if (backups.beforeFirstWrite(path, document)) {
        // The copy took a while, and a backup must never have replaced the document.
        if (auto checked = checkedAgainst(path, document, seen); !checked) {
            return checked.error();
        }
    }
    for (std::size_t i = 0; i < patches.size(); ++i) {
        if (auto written = document.writeAt(patches[i].offset, patches[i].after); !written) {
            // Part of this patch may be on disk: it is taken back with the others.
            if (!takeBack(document, patches, i + 1)) {
                return Error{ErrorCode::MaybeDamaged};
            }
            return written.error();
        }
        if (digest) {
            digest = digestAfterWrite(*digest, patches[i].offset, patches[i].before,
                                      patches[i].after);
        }
    }
    return afterWrite([&] { return document.fingerprint(); }, countAfter(seen.pointCount, patches),
                      digest);
}

Result<DocumentStamp> commitReplacement(const std::filesystem::path& path,
                                        PreparedReplacement prepared, const DocumentStamp& seen,
                                        std::int32_t pointCount, RunBackups& backups) {
    auto lock = DocumentLock::acquire(path);
    if (!lock) {
        return lock.error().code == ErrorCode::Locked ? lock.error()
                                                      : Error{ErrorCode::FileChanged};
    }
    const FileHandle& document = lock->file();
    // Just before the rename, so that nothing but the rename itself lies between: no
    // writer of ours can come between while the lock is held.
    if (auto checked = checkedAgainst(path, document, seen); !checked) {
        return checked.error();
    }
    if (backups.enabled() && !backups.done(path) && backups.beforeFirstWrite(path, document)) {
        if (auto checked = checkedAgainst(path, document, seen); !checked) {
            return checked.error();
        }
    }
    const std::optional<std::uint64_t> digest = prepared.digest();
    if (auto committed = prepared.commit(); !committed) {
        return committed.error();
    }
    return afterWrite([&] { return fingerprintOf(path); }, pointCount, digest);
}

Result<DocumentStamp> commitNewFile(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, std::int32_t pointCount) {
    if (auto created = createFileAtomically(path, bytes); !created) {
        return created.error();
    }
    auto now = fingerprintOf(path);
    if (!now) {
        return now.error();
    }
    return DocumentStamp{*now, pointCount};
}

} // namespace trovela
