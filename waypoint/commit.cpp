#include "waypoint/commit.h"

#include "waypoint/waypoint_file.h"

#include <algorithm>

namespace trovela {

std::size_t ByteChange::memoryBytes() const {
    std::size_t total = sizeof(*this) + (image ? image->memoryBytes() : 0);
    for (const Patch& patch : patches) {
        total += sizeof(Patch) + patch.before.capacity() + patch.after.capacity();
    }
    return total;
}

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

Result<DocumentStamp> commitInPlace(const std::filesystem::path& path, FileHandle& document,
                                    const DocumentStamp& seen, std::span<const Patch> patches,
                                    RunBackups& backups) {
    if (document.fingerprintAtOpen() != seen.file) {
        return Error{ErrorCode::FileChanged};
    }
    if (backups.beforeFirstWrite(path, document)) {
        // The copy took a while: compared again just before the write.
        auto now = document.fingerprint();
        if (!now) {
            return now.error();
        }
        if (*now != seen.file) {
            return Error{ErrorCode::FileChanged};
        }
    }
    for (const Patch& patch : patches) {
        if (auto written = document.writeAt(patch.offset, patch.after); !written) {
            return written.error();
        }
    }
    auto now = document.fingerprint();
    if (!now) {
        return now.error();
    }
    return DocumentStamp{*now, countAfter(seen.pointCount, patches)};
}

Result<DocumentStamp> commitReplacement(const std::filesystem::path& path,
                                        PreparedReplacement prepared, const DocumentStamp& seen,
                                        std::int32_t pointCount, RunBackups& backups) {
    if (backups.enabled() && !backups.done(path)) {
        // Backed up only when it is still the file the action saw.
        auto document = FileHandle::open(path, Access::Read);
        if (!document) {
            return document.error();
        }
        if (document->fingerprintAtOpen() != seen.file) {
            return Error{ErrorCode::FileChanged};
        }
        backups.beforeFirstWrite(path, *document);
    }
    // Just before the rename, so that nothing but the rename itself lies between.
    auto before = fingerprintOf(path);
    if (!before) {
        return before.error();
    }
    if (*before != seen.file) {
        return Error{ErrorCode::FileChanged};
    }
    if (auto committed = prepared.commit(); !committed) {
        return committed.error();
    }
    auto now = fingerprintOf(path);
    if (!now) {
        return now.error();
    }
    return DocumentStamp{*now, pointCount};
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
