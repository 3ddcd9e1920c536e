#pragma once

// The platform seam of file access: byte-offset reads and writes on a handle
// that other handles to the same file may share, and the crash-safe rewrite.

#include "waypoint/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace trovela {

enum class Access { Read, ReadWrite };

/// One open handle to a file. Closed by its destructor; never shared between actions.
class FileHandle {
  public:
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
    std::int64_t sizeAtOpen() const { return m_sizeAtOpen; }
    /// Reads exactly out.size() bytes at offset; fewer bytes in the file is ShortRead.
    Status readAt(std::int64_t offset, std::span<std::uint8_t> out) const;
    /// Reads up to out.size() bytes at offset into out and returns how many it read;
    /// fewer only at the end of the file.
    Result<std::size_t> readSome(std::int64_t offset, std::span<std::uint8_t> out) const;
    /// Reads up to count bytes at offset; the result is shorter only at the end of the file.
    Result<std::vector<std::uint8_t>> readUpTo(std::int64_t offset, std::size_t count) const;
    /// Writes all bytes at offset. A write that would extend the file is PastEnd.
    Status writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);

  private:
    FileHandle(std::intptr_t native, std::int64_t size) : m_native(native), m_sizeAtOpen(size) {}
    void close();
    /// Writes all bytes at offset, which writeAt has checked to lie inside the file.
    Status writeInside(std::int64_t offset, std::span<const std::uint8_t> bytes);
    std::intptr_t m_native = -1;
    std::int64_t m_sizeAtOpen = 0;
};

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
};

/// Process-wide default used by the actions that rewrite a document.
ReplaceOptions& defaultReplaceOptions();

/// Marks the temporary files of a rewrite: "<name>.trovela-tmp-<random>".
inline constexpr const char* temporaryFileMarker = ".trovela-tmp-";

// Shared by the POSIX and Win32 rewrites; not for use outside file access.
namespace detail {
/// path with its symlinks followed to the file they lead to; path itself if that fails.
std::filesystem::path resolveSymlinks(const std::filesystem::path& path);
/// A new name for the temporary file beside target: target's name, temporaryFileMarker
/// and ten random letters or digits.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);
} // namespace detail

/// A rewrite whose bytes already lie flushed in the temporary file beside the document,
/// waiting for the rename. Dropped without commit(), it removes the temporary file.
class PreparedReplacement {
  public:
    /// Writes bytes to the temporary file for path (a symlink followed to its target)
    /// with the original's owner and permissions, and flushes it. The original is untouched.
    static Result<PreparedReplacement>
    prepare(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
            const ReplaceOptions& options = defaultReplaceOptions());

    PreparedReplacement(PreparedReplacement&& other) noexcept;
    PreparedReplacement& operator=(PreparedReplacement&&) = delete;
    PreparedReplacement(const PreparedReplacement&) = delete;
    PreparedReplacement& operator=(const PreparedReplacement&) = delete;
    ~PreparedReplacement();

    /// Renames the temporary file over the original, in one step.
    Status commit();

  private:
    PreparedReplacement(std::filesystem::path target, std::filesystem::path temporary, bool flush)
        : m_target(std::move(target)), m_temporary(std::move(temporary)), m_flush(flush) {}
    std::filesystem::path m_target;
    std::filesystem::path m_temporary; ///< empty once committed or moved from
    bool m_flush = true;
};

/// Replaces the file at path with bytes in one step: the bytes go to a temporary
/// file in the same folder, which is flushed and renamed over the original. A
/// symlink is followed to its target; the original's permissions are kept. On any
/// failure the original is untouched and the temporary file removed.
Status replaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                             const ReplaceOptions& options = defaultReplaceOptions());

/// The folder that holds the running executable.
std::filesystem::path executableFolder();

} // namespace trovela
