/*
 * Takes one exclusive system lock per file and records, process-wide, which files are already
 * locked here. Both acquire() and onHandle() look in that record first: a file found there yields
 * a lock that owns nothing; otherwise waitFor() polls tryLock() until the deadline and the file's
 * identity is recorded. acquire() also opens the file itself and, once it is locked, starts over
 * if the path now leads to another file. The owning lock's destructor undoes both, so it has to
 * outlive the locks that lean on it.
 */
#include "waypoint/document_lock.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <sys/file.h>
#endif

namespace trovela {

namespace {

using FileKey = std::pair<std::uint64_t, std::uint64_t>;

// Identity rather than path, so a symlink or hard link to a locked file finds the same entry; size
// and times stay out because writes change them.
FileKey keyOf(const FileFingerprint& file) {
    return {file.device, file.file};
}

/// The files this process holds locked.
struct HeldLocks {
    std::mutex mutex;
    std::set<FileKey> files;
};

HeldLocks& heldLocks() {
    static HeldLocks held;
    return held;
}

bool heldHere(const FileKey& key) {
    auto& held = heldLocks();
    std::lock_guard guard(held.mutex);
    return held.files.contains(key);
}

} // namespace

// An own handle lives inside the object, so m_file has to point at this object's m_own, not the
// source's. Clearing other.m_owner keeps the source's destructor from letting the lock go.
DocumentLock::DocumentLock(DocumentLock&& other) noexcept
    : m_own(std::move(other.m_own)), m_file(m_own ? &*m_own : other.m_file),
      m_owner(std::exchange(other.m_owner, false)) {}

DocumentLock::~DocumentLock() {
    if (!m_owner) {
        return;
    }
    {
        auto& held = heldLocks();
        std::lock_guard guard(held.mutex);
        // The record goes before the lock: an acquire() arriving in between waits for the lock,
        // whereas the other order would let it lean on one already gone.
        held.files.erase(keyOf(m_file->fingerprintAtOpen()));
    }
    // A handle of the lock's own closes after this body, which lets the lock go; one
    // borrowed stays open, so the lock is let go here.
    if (!m_own) {
        unlock(*m_file);
    }
}

void DocumentLock::unlock(const FileHandle& file) {
#ifdef _WIN32
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFFu;
    at.OffsetHigh = 0x7FFFFFFFu;
    ::UnlockFileEx(reinterpret_cast<HANDLE>(file.m_native), 0, 1, 0, &at);
#else
    ::flock(static_cast<int>(file.m_native), LOCK_UN);
#endif
}

Result<bool> DocumentLock::waitFor(const FileHandle& file,
                                   std::chrono::steady_clock::time_point deadline) {
    // At least one attempt is made, even with no patience at all. Pauses double from 200
    // microseconds to 12.8 ms, then stay at 20 ms, so a call may overrun its deadline by about one
    // pause.
    auto pause = std::chrono::microseconds(200);
    while (true) {
        auto locked = tryLock(file);
        if (!locked || *locked) {
            return locked;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

Result<DocumentLock> DocumentLock::onHandle(const FileHandle& file,
                                            std::chrono::milliseconds patience) {
    const FileKey key = keyOf(file.fingerprintAtOpen());
    if (heldHere(key)) {
        return DocumentLock(&file, false);
    }
    auto locked = waitFor(file, std::chrono::steady_clock::now() + patience);
    if (!locked) {
        return locked.error();
    }
    if (!*locked) {
        return Error{ErrorCode::Locked};
    }
    auto& locks = heldLocks();
    std::lock_guard guard(locks.mutex);
    locks.files.insert(key);
    return DocumentLock(&file, true);
}

Result<bool> DocumentLock::tryLock(const FileHandle& file) {
#ifdef _WIN32
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFFu;
    at.OffsetHigh = 0x7FFFFFFFu; // the byte at 2^63 - 1
    HANDLE handle = reinterpret_cast<HANDLE>(file.m_native);
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return true;
    }
    if (::GetLastError() == ERROR_LOCK_VIOLATION || ::GetLastError() == ERROR_IO_PENDING) {
        return false;
    }
    return Error{ErrorCode::OpenFailed};
#else
    while (::flock(static_cast<int>(file.m_native), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        if (errno != EINTR) {
            return Error{ErrorCode::OpenFailed};
        }
    }
    return true;
#endif
}

Result<DocumentLock> DocumentLock::acquire(const std::filesystem::path& path,
                                           std::chrono::milliseconds patience) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + patience;
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto file = FileHandle::open(path, Access::Read);
        if (!file) {
            return file.error();
        }
        const FileKey key = keyOf(file->fingerprintAtOpen());
        // A second handle's lock would conflict with the one this process holds, and the wait
        // would run out against itself.
        if (heldHere(key)) {
            return DocumentLock(std::move(*file), false);
        }
        auto locked = waitFor(*file, deadline);
        if (!locked) {
            return locked.error();
        }
        if (!*locked) {
            return Error{ErrorCode::Locked};
        }
        // The writer that held it may have put a new file in its place meanwhile.
        auto there = fingerprintOf(path);
        if (!there) {
            return there.error();
        }
        const FileFingerprint& held = file->fingerprintAtOpen();
        // Size and times may differ here, since the previous holder may have written in place. On
        // a mismatch the handle closes at the end of the pass, which drops the lock on the
        // replaced file.
        if (there->device == held.device && there->file == held.file) {
            auto& locks = heldLocks();
            std::lock_guard guard(locks.mutex);
            locks.files.insert(key);
            return DocumentLock(std::move(*file), true);
        }
    }
    return Error{ErrorCode::Locked};
}

} // namespace trovela
