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

DocumentLock::DocumentLock(DocumentLock&& other) noexcept
    : m_file(std::move(other.m_file)), m_owner(std::exchange(other.m_owner, false)) {}

DocumentLock::~DocumentLock() {
    if (m_owner) {
        auto& held = heldLocks();
        std::lock_guard guard(held.mutex);
        held.files.erase(keyOf(m_file.fingerprintAtOpen()));
    }
    // The handle closes after this body and the system lets the lock go with it.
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
        if (heldHere(key)) {
            return DocumentLock(std::move(*file), false);
        }
        auto pause = std::chrono::microseconds(200);
        while (true) {
            auto locked = tryLock(*file);
            if (!locked) {
                return locked.error();
            }
            if (*locked) {
                break;
            }
            if (Clock::now() >= deadline) {
                return Error{ErrorCode::Locked};
            }
            std::this_thread::sleep_for(pause);
            pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
        }
        // The writer that held it may have put a new file in its place meanwhile.
        auto there = fingerprintOf(path);
        if (!there) {
            return there.error();
        }
        const FileFingerprint& held = file->fingerprintAtOpen();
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
