#pragma once

// The advisory lock Trovela's own writers take on a document, so that two of them
// never write at once and lose each other's change: the command-line tool from before
// it reads the file until its write is on disk, the editor from its change check
// through its write. It is advisory: programs that take no lock (the game's own tools,
// a text editor) are neither stopped nor slowed by it.

#include "waypoint/file_access.h"
#include "waypoint/result.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace trovela {

/// How long a writer waits for another's lock before it gives up (Locked).
inline constexpr std::chrono::milliseconds lockPatience{5000};

/// An exclusive lock on the file at a path, held until destroyed. A process holds each
/// lock once: a second acquire of a file the process has locked already (the commit
/// inside a command that locked its document before reading it) gives a lock that
/// takes nothing and lets nothing go. On POSIX it is a
/// flock() on a handle of the file's own; on Windows a LockFileEx() on the one byte at
/// offset 2^63 - 1, far past any data, since Windows byte locks are mandatory and one
/// on the data would keep other programs from reading it.
class DocumentLock {
  public:
    /// Locks the file at path (a symlink followed), waiting up to patience for another
    /// writer's lock. A writer that replaced the file while this one waited leaves the
    /// lock on a file no longer at path: the lock is then taken on the file there now,
    /// at most three times over. NotFound and the other open failures when there is no
    /// file to lock; Locked when the wait ran out.
    static Result<DocumentLock> acquire(const std::filesystem::path& path,
                                        std::chrono::milliseconds patience = lockPatience);
    /// Locks the file open in file, a handle that outlives the lock, waiting as acquire
    /// does; the caller checks that it is still the file at its path. Cheaper than
    /// acquire when the file is open anyway: no handle of its own.
    static Result<DocumentLock> onHandle(const FileHandle& file,
                                         std::chrono::milliseconds patience = lockPatience);

    DocumentLock(DocumentLock&& other) noexcept;
    DocumentLock& operator=(DocumentLock&&) = delete;
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;
    /// Lets the lock go (unless it is one the process held already).
    ~DocumentLock();

    /// The locked file, open for reading; it was the file at the path when locked.
    const FileHandle& file() const { return m_own ? *m_own : *m_file; }

  private:
    DocumentLock(FileHandle file, bool owner)
        : m_own(std::move(file)), m_file(&*m_own), m_owner(owner) {}
    DocumentLock(const FileHandle* file, bool owner) : m_file(file), m_owner(owner) {}
    /// One attempt without waiting: true when locked, false when another holds it.
    static Result<bool> tryLock(const FileHandle& file);
    /// Waits up to deadline for the lock on file; false when the time ran out.
    static Result<bool> waitFor(const FileHandle& file,
                                std::chrono::steady_clock::time_point deadline);
    static void unlock(const FileHandle& file);
    std::optional<FileHandle> m_own; ///< the lock's own handle, or none for onHandle
    const FileHandle* m_file = nullptr;
    bool m_owner = false; ///< this lock took the file's lock and lets it go

};

} // namespace trovela
