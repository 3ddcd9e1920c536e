// File access on POSIX systems; file_access_win32.cpp is the Win32 counterpart.
#ifndef _WIN32

#include "waypoint/file_access.h"

#include "waypoint/content_digest.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace trovela {

namespace {

int fd(std::intptr_t native) {
    return static_cast<int>(native);
}

/// The code for a write (or a flush, an allocation) that failed with error.
ErrorCode writeFailure(int error) {
    return error == ENOSPC || error == EDQUOT ? ErrorCode::NoSpace : ErrorCode::WriteFailed;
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
            return Error{writeFailure(errno), offset};
        }
        done += static_cast<std::size_t>(n);
    }
    return success();
}

/// The code for an open (or a stat) that failed with error.
ErrorCode openFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ErrorCode::NotFound;
    case EACCES:
    case EPERM:
        return ErrorCode::PermissionDenied;
    case ELOOP:
        return ErrorCode::SymlinkLoop;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return ErrorCode::NotRegularFile;
    default:
        return ErrorCode::OpenFailed;
    }
}

FileFingerprint fingerprintFrom(const struct stat& info) {
    FileFingerprint seen;
    seen.device = static_cast<std::uint64_t>(info.st_dev);
    seen.file = static_cast<std::uint64_t>(info.st_ino);
    seen.size = static_cast<std::int64_t>(info.st_size);
    seen.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    seen.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    seen.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    seen.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return seen;
}

} // namespace

Result<FileHandle> FileHandle::open(const std::filesystem::path& path, Access access) {
    // O_NONBLOCK keeps a pipe from holding the open until a writer comes; the kind is
    // then checked on the descriptor itself, so a path replaced meanwhile cannot slip by.
    const int flags =
        (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int file = ::open(path.c_str(), flags);
    if (file < 0) {
        return Error{openFailure(errno)};
    }
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return Error{ErrorCode::NotRegularFile};
    }
    // Regular files take no notice of O_NONBLOCK, but a later read or write must not
    // depend on that. No other status flag was set, so clearing them all clears it alone
    // (one call where reading the flags first would take two: every action opens a file).
    if (::fcntl(file, F_SETFL, 0) != 0) {
        ::close(file);
        return Error{ErrorCode::OpenFailed};
    }
    return FileHandle(file, fingerprintFrom(info));
}

void FileHandle::close() {
    if (m_native >= 0) {
        ::close(fd(m_native));
        m_native = -1;
    }
}

Result<FileFingerprint> FileHandle::fingerprint() const {
    struct stat info {};
    if (::fstat(fd(m_native), &info) != 0) {
        return Error{ErrorCode::ReadFailed};
    }
    return fingerprintFrom(info);
}

Result<FileFingerprint> fingerprintOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Error{openFailure(errno)};
    }
    return fingerprintFrom(info);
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

Status FileHandle::resize(std::int64_t newSize) {
    auto current = size();
    if (!current) {
        return current.error();
    }
    if (newSize > *current) {
        // Allocated, not just a longer size with a hole: a full disk fails here.
        const int error = ::posix_fallocate(fd(m_native), static_cast<off_t>(*current),
                                            static_cast<off_t>(newSize - *current));
        if (error != 0) {
            // The emulation some file systems get may have grown it part of the way.
            [[maybe_unused]] const int restored =
                ::ftruncate(fd(m_native), static_cast<off_t>(*current));
            return Error{writeFailure(error), *current};
        }
    } else if (newSize < *current && ::ftruncate(fd(m_native), static_cast<off_t>(newSize)) != 0) {
        return Error{writeFailure(errno), newSize};
    }
    return success();
}

Status FileHandle::flush() {
    if (::fsync(fd(m_native)) != 0) {
        return Error{writeFailure(errno)};
    }
    return success();
}

namespace {

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
}

/// The failures of a new file that say the folder takes no new entries (its permission
/// bits, an immutable or read-only folder), as opposed to a full disk.
bool refusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

/// A folder with the sticky bit lets only the owner of a file (or of the folder, or
/// root) rename over it: the new file would be made, and its rename then refused.
bool refusesRenameOver(const std::filesystem::path& target, const struct stat& original) {
    struct stat folder {};
    if (::stat(folderOf(target).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) {
        return false;
    }
    const uid_t self = ::geteuid();
    return self != 0 && original.st_uid != self && folder.st_uid != self;
}

/// The name under which /proc shows an open descriptor; linkat() through it gives an
/// unnamed file a name without the privilege that AT_EMPTY_PATH needs.
std::string procPath(int file) {
    return "/proc/self/fd/" + std::to_string(file);
}

/// A new temporary file beside target: unnamed when asked and possible, else named.
struct NewTemporary {
    int file = -1;
    std::filesystem::path name; ///< empty for an unnamed file
    int error = 0;              ///< errno when file < 0
};

/// Closes and removes a temporary file that will not be used, and gives the error code.
Error discard(const NewTemporary& temporary, ErrorCode code) {
    ::close(temporary.file);
    if (!temporary.name.empty()) {
        ::unlink(temporary.name.c_str());
    }
    return Error{code};
}

NewTemporary createTemporary(const std::filesystem::path& target, mode_t mode, bool unnamed) {
#ifdef O_TMPFILE
    if (unnamed) {
        const int file = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (file >= 0) {
            struct stat seen {};
            if (::stat(procPath(file).c_str(), &seen) == 0) {
                return {file, {}, 0};
            }
            ::close(file); // no /proc to name it through
        } else if (refusesNewFiles(errno) || errno == ENOSPC || errno == EDQUOT) {
            return {-1, {}, errno};
        }
        // Anything else (EOPNOTSUPP, EISDIR, EINVAL): no unnamed files here.
    }
#else
    (void)unnamed;
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto name = detail::temporaryPathFor(target);
        const int file =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file >= 0) {
            return {file, std::move(name), 0};
        }
        if (errno != EEXIST) {
            return {-1, {}, errno};
        }
    }
    return {-1, {}, EEXIST};
}

/// Links the unnamed file under a new temporary name beside target.
std::optional<std::filesystem::path> nameTemporary(int file, const std::filesystem::path& target) {
    const std::string source = procPath(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto name = detail::temporaryPathFor(target);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

Result<PreparedReplacement> PreparedReplacement::prepare(const std::filesystem::path& path,
                                                         std::span<const std::uint8_t> bytes,
                                                         const ReplaceOptions& options) {
    const auto target = detail::resolveSymlinks(path);
    struct stat original {};
    if (::stat(target.c_str(), &original) != 0) {
        return Error{openFailure(errno)};
    }
    if (!S_ISREG(original.st_mode)) {
        return Error{ErrorCode::NotRegularFile};
    }

    if (refusesRenameOver(target, original)) {
        return prepareInPlace(target, bytes, options);
    }
    // Never more open than the original: its permission bits from the start (the umask
    // may take more away), its exact mode once written.
    auto temporary = createTemporary(target, original.st_mode & 0777, options.unnamedTemporary);
    if (temporary.file < 0) {
        if (refusesNewFiles(temporary.error)) {
            return prepareInPlace(target, bytes, options);
        }
        return Error{writeFailure(temporary.error)};
    }
    const int file = temporary.file;
    // A large file's digest is taken beside the write and its flush, which mostly wait
    // on the disk; a small one's costs less than a thread. Every return below waits
    // for it: the future's destructor does.
    constexpr std::size_t digestBesideFrom = 256 * 1024;
    std::future<std::uint64_t> besideWrite;
    if (options.digest && bytes.size() >= digestBesideFrom) {
        try {
            besideWrite = std::async(std::launch::async, [bytes] { return contentDigest(bytes); });
        } catch (const std::system_error&) {
            // No thread to be had: the digest is taken after the flush instead.
        }
    }
    auto fail = [&](ErrorCode code) { return discard(temporary, code); };
    // The owner before the first byte, so that the group bits apply to the right group.
    // Only the owner or root may give a file away: a new file of another owner or group
    // (another user's document in a folder both may write) would change hands, so the
    // document is written in place instead, keeping its owner, group and hard links.
    if (::fchown(file, original.st_uid, original.st_gid) != 0) {
        struct stat made {};
        if (::fstat(file, &made) != 0 || made.st_uid != original.st_uid ||
            made.st_gid != original.st_gid) {
            discard(temporary, ErrorCode::WriteFailed);
            return prepareInPlace(target, bytes, options);
        }
    }
    if (auto written = writeAllAt(file, 0, bytes); !written) {
        return fail(written.error().code);
    }
    // After the writes, which would clear set-id bits again.
    if (::fchmod(file, original.st_mode & 07777) != 0) {
        return fail(ErrorCode::WriteFailed);
    }
    if (options.flush && ::fsync(file) != 0) {
        return fail(writeFailure(errno));
    }
    PreparedReplacement prepared(target, options.flush);
    if (besideWrite.valid()) {
        prepared.m_digest = besideWrite.get();
    } else if (options.digest) {
        prepared.m_digest = contentDigest(bytes);
    }
    if (temporary.name.empty()) {
        FileFingerprint written;
        written.size = static_cast<std::int64_t>(bytes.size());
        prepared.m_unnamed = FileHandle(file, written);
        return prepared;
    }
    if (::close(file) != 0) {
        ::unlink(temporary.name.c_str());
        return Error{ErrorCode::WriteFailed};
    }
    prepared.m_temporary = std::move(temporary.name);
    return prepared;
}

Result<PreparedReplacement>
PreparedReplacement::prepareCopy(const FileHandle& source, const std::filesystem::path& destination,
                                 const ReplaceOptions& options,
                                 std::optional<std::span<const std::uint8_t>> bytes) {
    struct stat original {};
    if (::fstat(fd(source.m_native), &original) != 0) {
        return Error{ErrorCode::ReadFailed};
    }
    const mode_t mode = original.st_mode & 0777;
    auto temporary = createTemporary(destination, mode, options.unnamedTemporary);
    if (temporary.file < 0) {
        return Error{writeFailure(temporary.error)};
    }
    const int file = temporary.file;
    auto fail = [&](ErrorCode code) { return discard(temporary, code); };
    const auto copied = detail::copyContent(
        source, bytes, [&](std::int64_t at, std::span<const std::uint8_t> piece) {
            return writeAllAt(file, at, piece);
        });
    if (!copied) {
        return fail(copied.error().code == ErrorCode::ReadFailed ? ErrorCode::ReadFailed
                                                                 : ErrorCode::WriteFailed);
    }
    // The umask may have taken bits away at the creation.
    if (::fchmod(file, mode) != 0 || (options.flush && ::fsync(file) != 0)) {
        return fail(ErrorCode::WriteFailed);
    }
    PreparedReplacement prepared(destination, options.flush);
    if (temporary.name.empty()) {
        FileFingerprint written;
        written.size = *copied;
        prepared.m_unnamed = FileHandle(file, written);
        return prepared;
    }
    if (::close(file) != 0) {
        ::unlink(temporary.name.c_str());
        return Error{ErrorCode::WriteFailed};
    }
    prepared.m_temporary = std::move(temporary.name);
    return prepared;
}

Status PreparedReplacement::commitRename() {
    if (m_unnamed) {
        // The file gets a name only now, complete and flushed: a kill before this line
        // leaves nothing behind, one between here and the rename a named leftover.
        auto name = nameTemporary(static_cast<int>(m_unnamed->m_native), m_target);
        if (!name) {
            m_unnamed.reset();
            return Error{ErrorCode::ReplaceFailed};
        }
        m_temporary = std::move(*name);
    }
    const auto temporary = std::exchange(m_temporary, {});
    // The unnamed file's descriptor is closed only after the rename, so that nothing
    // but the rename lies between its name and its place.
    const int renamed = ::rename(temporary.c_str(), m_target.c_str());
    m_unnamed.reset();
    if (renamed != 0) {
        ::unlink(temporary.c_str());
        return Error{ErrorCode::ReplaceFailed};
    }
    if (m_flush) {
        // The rename itself is durable once the folder is flushed.
        int folder = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return success();
}

Status createFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            const ReplaceOptions& options) {
    // 0666 less the umask, as for any file a program creates.
    auto temporary = createTemporary(path, 0666, options.unnamedTemporary);
    if (temporary.file < 0) {
        return Error{refusesNewFiles(temporary.error) ? ErrorCode::PermissionDenied
                                                      : ErrorCode::WriteFailed};
    }
    const int file = temporary.file;
    if (!writeAllAt(file, 0, bytes) || (options.flush && ::fsync(file) != 0)) {
        return discard(temporary, ErrorCode::WriteFailed);
    }
    // A link, unlike a rename, never takes the place of a file that is there already.
    const std::string source = temporary.name.empty() ? procPath(file) : temporary.name.string();
    const int linked =
        ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                           : errno;
    if (linked != 0) {
        return discard(temporary,
                       linked == EEXIST ? ErrorCode::FileChanged : ErrorCode::ReplaceFailed);
    }
    discard(temporary, ErrorCode::WriteFailed); // the temporary name goes; the file stays
    if (options.flush) {
        int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return success();
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

std::size_t maxNameLength(const std::filesystem::path& folder) {
    const long limit = ::pathconf(folderOf(folder / "x").c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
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
