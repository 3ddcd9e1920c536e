#include "waypoint/file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace trovela {

namespace {

constexpr std::size_t lineSize = 64;

int fd(std::intptr_t native) { return static_cast<int>(native); }

std::filesystem::path resolveSymlinks(const std::filesystem::path& path) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(path, ec);
    return ec ? path : resolved;
}

std::string randomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 10; ++i) {
        suffix += digits[generator() % 36];
    }
    return suffix;
}

Status writeAll(int file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(file, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{ErrorCode::WriteFailed, static_cast<std::int64_t>(done)};
        }
        done += static_cast<std::size_t>(n);
    }
    return success();
}

/// Reads up to out.size() bytes at offset; fewer only at the end of the file.
Result<std::size_t> readInto(int file, std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0) {
        return Error{ErrorCode::ShortRead, offset};
    }
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(file, out.data() + done, out.size() - done,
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

} // namespace

Result<FileHandle> FileHandle::open(const std::filesystem::path& path, Access access) {
    int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    int file = ::open(path.c_str(), flags);
    if (file < 0) {
        return Error{ErrorCode::OpenFailed};
    }
    struct stat info{};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return Error{ErrorCode::OpenFailed};
    }
    return FileHandle(file, static_cast<std::int64_t>(info.st_size));
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_native(other.m_native), m_sizeAtOpen(other.m_sizeAtOpen) {
    other.m_native = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        m_native = other.m_native;
        m_sizeAtOpen = other.m_sizeAtOpen;
        other.m_native = -1;
    }
    return *this;
}

FileHandle::~FileHandle() { close(); }

void FileHandle::close() {
    if (m_native >= 0) {
        ::close(fd(m_native));
        m_native = -1;
    }
}

Result<std::int64_t> FileHandle::size() const {
    struct stat info{};
    if (::fstat(fd(m_native), &info) != 0) {
        return Error{ErrorCode::ReadFailed};
    }
    return static_cast<std::int64_t>(info.st_size);
}

Status FileHandle::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    // Straight into the caller's buffer: a bulk read of the point table must not
    // cost a second buffer of its size and a copy.
    auto done = readInto(fd(m_native), offset, out);
    if (!done) {
        return done.error();
    }
    if (*done != out.size()) {
        return Error{ErrorCode::ShortRead, offset};
    }
    return success();
}

Result<std::size_t> FileHandle::readSome(std::int64_t offset, std::span<std::uint8_t> out) const {
    return readInto(fd(m_native), offset, out);
}

Result<std::vector<std::uint8_t>> FileHandle::readUpTo(std::int64_t offset,
                                                       std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    auto done = readInto(fd(m_native), offset, bytes);
    if (!done) {
        return done.error();
    }
    bytes.resize(*done);
    return bytes;
}

Status FileHandle::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    auto fileSize = size();
    if (!fileSize) {
        return fileSize.error();
    }
    if (offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > *fileSize) {
        return Error{ErrorCode::PastEnd, offset};
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd(m_native), bytes.data() + done, bytes.size() - done,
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

ReadBuffer::ReadBuffer(std::int64_t fileOffset, std::size_t size)
    : m_storage(new std::uint8_t[size + 2 * lineSize]), m_size(size) {
    const auto address = reinterpret_cast<std::uintptr_t>(m_storage.get());
    const auto lineStart = (address + lineSize - 1) & ~std::uintptr_t{lineSize - 1};
    m_begin = m_storage.get() + (lineStart - address) +
              static_cast<std::size_t>(fileOffset & (lineSize - 1));
}

Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                std::size_t headroom) {
    auto file = FileHandle::open(path, Access::Read);
    if (!file) {
        return file.error();
    }
    const auto size = static_cast<std::size_t>(file->sizeAtOpen());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size + headroom);
    bytes.resize(size);
    auto read = file->readSome(0, bytes);
    if (!read) {
        return read.error();
    }
    if (*read != size) {
        return Error{ErrorCode::ShortRead, static_cast<std::int64_t>(*read)};
    }
    return bytes;
}

ReplaceOptions& defaultReplaceOptions() {
    static ReplaceOptions options;
    return options;
}

Status replaceFileAtomically(const std::filesystem::path& path,
                             std::span<const std::uint8_t> bytes,
                             const ReplaceOptions& options) {
    const auto target = resolveSymlinks(path);
    struct stat original{};
    if (::stat(target.c_str(), &original) != 0 || !S_ISREG(original.st_mode)) {
        return Error{ErrorCode::OpenFailed};
    }

    auto temporary = target;
    temporary += temporaryFileMarker + randomSuffix();
    int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        return Error{ErrorCode::WriteFailed};
    }
    auto fail = [&](ErrorCode code) -> Status {
        ::close(file);
        ::unlink(temporary.c_str());
        return Error{code};
    };
    if (auto written = writeAll(file, bytes); !written) {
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
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return Error{ErrorCode::ReplaceFailed};
    }
    if (options.flush) {
        // The rename itself is durable once the folder is flushed.
        int folder = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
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
