// File access on POSIX systems; file_access_win32.cpp is the Win32 counterpart.
#ifndef _WIN32

#include "waypoint/file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace trovela {

namespace {

int fd(std::intptr_t native) {
    return static_cast<int>(native);
}

/// Writes all bytes at offset: into the document inside its size, or a new temporary file.
Status writeAllAt(int file, std::int64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(file, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{ErrorCode::WriteFailed, offset};
        }
        done += static_cast<std::size_t>(n);
    }
    return success();
}

} // namespace

Result<FileHandle> FileHandle::open(const std::filesystem::path& path, Access access) {
    int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    int file = ::open(path.c_str(), flags);
    if (file < 0) {
        return Error{ErrorCode::OpenFailed};
    }
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return Error{ErrorCode::OpenFailed};
    }
    return FileHandle(file, static_cast<std::int64_t>(info.st_size));
}

void FileHandle::close() {
    if (m_native >= 0) {
        ::close(fd(m_native));
        m_native = -1;
    }
}

Result<std::int64_t> FileHandle::size() const {
    struct stat info {};
    if (::fstat(fd(m_native), &info) != 0) {
        return Error{ErrorCode::ReadFailed};
    }
    return static_cast<std::int64_t>(info.st_size);
}

Result<std::size_t> FileHandle::readSome(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (offset < 0) {
        return Error{ErrorCode::ShortRead, offset};
    }
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd(m_native), out.data() + done, out.size() - done,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{ErrorCode::ReadFailed, offset};
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Status FileHandle::writeInside(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    return writeAllAt(fd(m_native), offset, bytes);
}

Result<PreparedReplacement> PreparedReplacement::prepare(const std::filesystem::path& path,
                                                         std::span<const std::uint8_t> bytes,
                                                         const ReplaceOptions& options) {
    const auto target = detail::resolveSymlinks(path);
    struct stat original {};
    if (::stat(target.c_str(), &original) != 0 || !S_ISREG(original.st_mode)) {
        return Error{ErrorCode::OpenFailed};
    }

    const auto temporary = detail::temporaryPathFor(target);
    int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        return Error{ErrorCode::WriteFailed};
    }
    auto fail = [&](ErrorCode code) -> Error {
        ::close(file);
        ::unlink(temporary.c_str());
        return Error{code};
    };
    if (auto written = writeAllAt(file, 0, bytes); !written) {
        return fail(ErrorCode::WriteFailed);
    }
    // Owner first (it may clear set-id bits), then the permission bits.
    if (::fchown(file, original.st_uid, original.st_gid) != 0) {
        // Only the owner or root may give a file away; the new file then keeps ours.
    }
    if (::fchmod(file, original.st_mode & 07777) != 0) {
        return fail(ErrorCode::WriteFailed);
    }
    if (options.flush && ::fsync(file) != 0) {
        return fail(ErrorCode::WriteFailed);
    }
    if (::close(file) != 0) {
        ::unlink(temporary.c_str());
        return Error{ErrorCode::WriteFailed};
    }
    return PreparedReplacement(target, temporary, options.flush);
}

Status PreparedReplacement::commit() {
    if (m_temporary.empty()) {
        return Error{ErrorCode::ReplaceFailed};
    }
    const auto temporary = std::exchange(m_temporary, {});
    if (::rename(temporary.c_str(), m_target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return Error{ErrorCode::ReplaceFailed};
    }
    if (m_flush) {
        // The rename itself is durable once the folder is flushed.
        int folder = ::open(m_target.parent_path().empty() ? "." : m_target.parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return success();
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::filesystem::current_path(ec);
    }
    return self.parent_path();
}

} // namespace trovela

#endif // !_WIN32
