#pragma once

// Makes a file or a folder unwritable for this process, also when the tests run as
// root: the permission bits, and the immutable attribute, which root cannot write past.

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

namespace trovela::test {

/// Sets or clears the immutable attribute of a file or a folder; false when this file
/// system or this process cannot.
inline bool setImmutable(const std::filesystem::path& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

/// The permission bits first, then the immutable attribute if the file still opens
/// for writing.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(std::filesystem::path path) : m_path(std::move(path)) {
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        if (writable()) {
            m_immutable = setImmutable(m_path, true);
        }
    }
    ~ReadOnlyFile() {
        if (m_immutable) {
            setImmutable(m_path, false);
        }
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    /// False when the file could not be made unwritable here (the test then skips).
    bool effective() const { return !writable(); }

  private:
    bool writable() const {
        int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
        return true;
    }

    std::filesystem::path m_path;
    bool m_immutable = false;
};

/// Makes a folder refuse new entries for as long as it lives, even to root: the
/// permission bits for another user, the immutable attribute for root.
class LockedFolder {
  public:
    explicit LockedFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
        if (::geteuid() != 0) {
            std::filesystem::permissions(m_folder, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
            m_locked = Lock::Permissions;
        } else if (setImmutable(m_folder, true)) {
            m_locked = Lock::Immutable;
        }
    }
    ~LockedFolder() {
        if (m_locked == Lock::Permissions) {
            std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
        } else if (m_locked == Lock::Immutable) {
            setImmutable(m_folder, false);
        }
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    /// False when the folder could not be locked here (the test then skips).
    bool locked() const { return m_locked != Lock::None; }

  private:
    enum class Lock { None, Permissions, Immutable };
    std::filesystem::path m_folder;
    Lock m_locked = Lock::None;
};

/// Takes a file away from the program that writes it: removes it, or else makes it
/// unwritable for as long as readOnly holds it. False when it could not be made
/// unwritable here (the test then skips).
inline bool takeAwayFile(const std::filesystem::path& path, bool remove,
                         std::optional<ReadOnlyFile>& readOnly) {
    if (remove) {
        return std::filesystem::remove(path);
    }
    return readOnly.emplace(path).effective();
}

} // namespace trovela::test
