#pragma once

// Makes a file unwritable for this process, also when the tests run as root: the
// permission bits first, then the immutable attribute, which root cannot write past.

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

namespace trovela::test {

class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(std::filesystem::path path) : m_path(std::move(path)) {
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        if (writable()) {
            m_immutable = setImmutable(true);
        }
    }
    ~ReadOnlyFile() {
        if (m_immutable) {
            setImmutable(false);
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
    bool setImmutable(bool on) const {
        int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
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

    std::filesystem::path m_path;
    bool m_immutable = false;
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
