#pragma once

// The platform seam of file access: byte-offset reads and writes on a handle
// that other handles to the same file may share, and the crash-safe rewrite.

#include "waypoint/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace trovela {

enum class Access { Read, ReadWrite };

/// What the file system says of a file, enough to tell that it changed since: its
/// identity (device and inode, or volume serial number and file index), its size, the
/// time of its last modification and the time its inode last changed. A rename over
/// the path gives a new identity, a write new times (as fine as the file system keeps
/// them) and often a new size. The modification time can be set back by any program;
/// the change time cannot, so a rewrite with the old modification time put back still
/// shows.
struct FileFingerprint {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t size = 0;
    /// Last modification: seconds since the system's epoch and the nanoseconds within.
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    /// Last change of the file or its attributes, in the same units.
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileFingerprint&) const = default;
    /// The same file of the same size: only its times may differ.
    bool sameFileAndSize(const FileFingerprint& other) const {
        return device == other.device && file == other.file && size == other.size;
    }
};

/// One open handle to a file. Closed by its destructor; never shared between actions.
class FileHandle {
  public:
    /// Opens the regular file at path (a symlink followed). Anything else (a folder, a
    /// pipe, a device) is refused with NotRegularFile without blocking and without being
    /// opened for long: a pipe without a writer would otherwise hold the open forever.
    static Result<FileHandle> open(const std::filesystem::path& path, Access access);

    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    /// Current size of the file in bytes.
    Result<std::int64_t> size() const;
    /// The size when the handle was opened: the open checks the file anyway, so an
    /// action that only reads needs no second system call to learn it.
    std::int64_t sizeAtOpen() const { return m_atOpen.size; }
    /// The fingerprint of the file when the handle was opened, from the same check.
    const FileFingerprint& fingerprintAtOpen() const { return m_atOpen; }
    /// The fingerprint now, after what this handle or others wrote (one system call).
    Result<FileFingerprint> fingerprint() const;
    /// Reads exactly out.size() bytes at offset; fewer bytes in the file is ShortRead.
    Status readAt(std::int64_t offset, std::span<std::uint8_t> out) const;
    /// Reads up to out.size() bytes at offset into out and returns how many it read;
    /// fewer only at the end of the file.
    Result<std::size_t> readSome(std::int64_t offset, std::span<std::uint8_t> out) const;
    /// Reads up to count bytes at offset; the result is shorter only at the end of the file.
    Result<std::vector<std::uint8_t>> readUpTo(std::int64_t offset, std::size_t count) const;
    /// Writes all bytes at offset. A write that would extend the file is PastEnd.
    Status writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    /// Makes the file newSize bytes long. Growing allocates the new bytes (zeros) first,
    /// so that a full disk or a size limit fails here, with the file as it was, rather
    /// than in the writes that follow; shrinking drops the bytes past newSize.
    Status resize(std::int64_t newSize);
    /// Flushes what was written through this handle to the disk.
    Status flush();

  private:
    friend class PreparedReplacement;
    friend class DocumentLock;
    FileHandle(std::intptr_t native, const FileFingerprint& atOpen)
        : m_native(native), m_atOpen(atOpen) {}
    void close();
    /// Writes all bytes at offset, which writeAt has checked to lie inside the file.
    Status writeInside(std::int64_t offset, std::span<const std::uint8_t> bytes);
    std::intptr_t m_native = -1;
    FileFingerprint m_atOpen;
};

/// The fingerprint of the file at path, a symlink followed, without reading it.
Result<FileFingerprint> fingerprintOf(const std::filesystem::path& path);

/// An uninitialised buffer for one bulk read at a known file offset. Its first byte
/// sits at the same place within a 64-byte line as that offset does in the file:
/// some processors copy from the page cache several times slower into a buffer a
/// few bytes out of step with the file.
class ReadBuffer {
  public:
    ReadBuffer(std::int64_t fileOffset, std::size_t size);
    std::span<std::uint8_t> bytes() { return {m_begin, m_size}; }

  private:
    std::unique_ptr<std::uint8_t[]> m_storage;
    std::uint8_t* m_begin = nullptr;
    std::size_t m_size = 0;
};

/// Reads the whole file into memory. headroom bytes are reserved beyond it, so that an
/// image that will grow by that much is never moved to a new buffer (which would hold
/// the file twice at once).
Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                std::size_t headroom = 0);
/// readWholeFile through a handle already open: its sizeAtOpen() bytes, all of them or
/// ShortRead.
Result<std::vector<std::uint8_t>> readWholeFile(const FileHandle& file, std::size_t headroom = 0);

/// Options of the crash-safe rewrite.
struct ReplaceOptions {
    /// Flush the temporary file to disk before it replaces the document. Tests and
    /// fuzzing turn it off: it changes nothing but what a power cut leaves.
    bool flush = true;
    /// Write the temporary file without a name until it is complete, where the system
    /// allows it (O_TMPFILE on Linux), so that a kill while it is written leaves
    /// nothing. Tests turn it off to exercise the named temporary file used elsewhere.
    bool unnamedTemporary = true;
    /// Take the digest of the new bytes (content_digest.h), by which a later commit tells
    /// a file touched since from one rewritten. A program that ends after its one
    /// commit has no later commit and goes without: a full pass over the bytes.
    bool digest = true;
};

/// Process-wide default used by the actions that rewrite a document.
ReplaceOptions& defaultReplaceOptions();

/// Starts the name of every temporary file of a rewrite: "<folder>/.trovela-tmp-<random>".
/// A file of that name is always a leftover of an interrupted rewrite and may be deleted.
inline constexpr const char* temporaryFileMarker = ".trovela-tmp-";

/// Makes a write past the process's file-size limit fail with an error instead of
/// killing the program with SIGXFSZ (POSIX; nothing to do on Windows). Both programs
/// call it first thing in main().
void ignoreFileSizeSignal();

// Shared by the POSIX and Win32 rewrites; not for use outside file access.
namespace detail {
/// path with its symlinks followed to the file they lead to; path itself if that fails.
std::filesystem::path resolveSymlinks(const std::filesystem::path& path);
/// A new name for a temporary file beside target: temporaryFileMarker and eight random
/// letters or digits, whatever target's own name (which may be as long as the file
/// system allows).
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);
/// Copies every byte of source, 64 KiB at a time, through write(offset, piece); returns
/// the bytes copied, ReadFailed, or write's error.
Result<std::int64_t>
copyInPieces(const FileHandle& source,
             const std::function<Status(std::int64_t, std::span<const std::uint8_t>)>& write);
/// What a copy of source writes: bytes, when given (what was read of source), with one
/// write(0, bytes); otherwise source copied in pieces.
Result<std::int64_t>
copyContent(const FileHandle& source, std::optional<std::span<const std::uint8_t>> bytes,
            const std::function<Status(std::int64_t, std::span<const std::uint8_t>)>& write);
} // namespace detail

/// A rewrite whose bytes already lie flushed in a temporary file beside the document,
/// waiting for the rename. Where the system allows it the temporary file has no name
/// until commit() gives it one just before the rename. Dropped without commit(), it
/// leaves nothing behind.
///
/// When the folder refuses new files (or the rename into it), or when the new file
/// could not be given the document's owner and group, the rewrite falls back to writing
/// the document in place, which keeps its owner, group and hard links: prepare() checks
/// that it opens for writing and keeps the bytes from the first one that changes, and
/// the old bytes from there; commit() writes the new ones over the document and
/// shortens or lengthens it to the new size. When that fails part way (a full disk, a
/// size limit, an I/O error) it puts the old bytes and size back and reads them back:
/// the error is then the write's own, with the file as it was, or MaybeDamaged when
/// the old bytes could not be put back. A crash or a kill during commit() can still
/// leave a mix of old and new; the backup, when one was made, holds the old.
class PreparedReplacement {
  public:
    /// Writes bytes to the temporary file for path (a symlink followed to its target)
    /// with the original's owner and permissions, and flushes it. The original is
    /// untouched. The temporary file is created with no more permissions than the
    /// original has.
    static Result<PreparedReplacement>
    prepare(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
            const ReplaceOptions& options = defaultReplaceOptions());

    PreparedReplacement(PreparedReplacement&& other) noexcept;
    PreparedReplacement& operator=(PreparedReplacement&&) = delete;
    PreparedReplacement(const PreparedReplacement&) = delete;
    PreparedReplacement& operator=(const PreparedReplacement&) = delete;
    ~PreparedReplacement();

    /// Copies everything source holds to a temporary file beside destination (which
    /// need not exist yet) with source's permission bits, and flushes it; commit() then
    /// puts it in destination's place. Never written in place. With bytes, what the
    /// caller read of source, those are written instead of reading source again.
    static Result<PreparedReplacement>
    prepareCopy(const FileHandle& source, const std::filesystem::path& destination,
                const ReplaceOptions& options = defaultReplaceOptions(),
                std::optional<std::span<const std::uint8_t>> bytes = std::nullopt);

    /// Renames the temporary file over the original, in one step (or, in place,
    /// writes the changed bytes over it).
    Status commit();
    /// True when the folder refused the temporary file and commit() writes in place.
    bool inPlace() const { return m_document.has_value(); }
    /// The digest (content_digest.h) of the bytes commit() puts in the document's place;
    /// none when the options asked for none.
    std::optional<std::uint64_t> digest() const { return m_digest; }

  private:
    PreparedReplacement(std::filesystem::path target, bool flush)
        : m_target(std::move(target)), m_flush(flush) {}
    /// The in-place fallback: the document opened for writing and the bytes that change.
    static Result<PreparedReplacement> prepareInPlace(const std::filesystem::path& target,
                                                      std::span<const std::uint8_t> bytes,
                                                      const ReplaceOptions& options);
    Status commitInPlace();
    /// After a failed commitInPlace: the old bytes and size back, read back to be sure.
    bool restoreInPlace();
    /// Puts the temporary file in the document's place (the system's own part of commit).
    Status commitRename();

    std::filesystem::path m_target;
    /// The named temporary file, to be removed unless committed.
    std::filesystem::path m_temporary;
    /// The temporary file while it has no name yet (POSIX, O_TMPFILE).
    std::optional<FileHandle> m_unnamed;
    /// In place: the document, the offset of its first changed byte and the bytes from
    /// there to the new end.
    std::optional<FileHandle> m_document;
    std::int64_t m_firstChange = 0;
    std::int64_t m_sizeAtPrepare = 0;
    std::vector<std::uint8_t> m_tail;
    std::vector<std::uint8_t> m_oldTail; ///< what the document held from m_firstChange on
    std::optional<std::uint64_t> m_digest;
    bool m_pending = true; ///< false once committed or moved from
    bool m_flush = true;
};

/// Replaces the file at path with bytes in one step: the bytes go to a temporary
/// file in the same folder, which is flushed and renamed over the original. A
/// symlink is followed to its target; the original's owner and permissions are kept.
/// On any failure the original is untouched and the temporary file removed. When the
/// folder takes no new file, the file is rewritten in place (see PreparedReplacement).
Status replaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                             const ReplaceOptions& options = defaultReplaceOptions());

/// Writes a copy of everything source holds as the file at destination in one step, as
/// replaceFileAtomically writes, with source's permission bits. On any failure
/// destination is as it was (or still missing) and no temporary file is left.
Status copyFileAtomically(const FileHandle& source, const std::filesystem::path& destination,
                          const ReplaceOptions& options = defaultReplaceOptions());

/// Writes bytes as a new file at path, where no file is yet: to a temporary file beside
/// it, flushed, which then takes the name in one step. When a file of that name appears
/// meanwhile it is left alone and the call fails with FileChanged. On any failure no
/// file is left behind. The new file gets the permissions any new file gets.
Status createFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            const ReplaceOptions& options = defaultReplaceOptions());

/// The longest name, one part of a path, that the file system of folder takes: in
/// bytes on POSIX, in UTF-16 units on Windows.
std::size_t maxNameLength(const std::filesystem::path& folder);

/// The folder that holds the running executable.
std::filesystem::path executableFolder();

} // namespace trovela
