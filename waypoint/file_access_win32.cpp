// File access on Windows: the Win32 counterpart of file_access.cpp.
#ifdef _WIN32

#include "waypoint/file_access.h"

#include "waypoint/content_digest.h"
#include "waypoint/windows_paths.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace trovela {

namespace {

HANDLE handleOf(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

std::intptr_t nativeOf(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

const std::intptr_t noHandle = nativeOf(INVALID_HANDLE_VALUE);

/// path as the Win32 file functions are given it: a long one made full and prefixed
/// with "\\?\", which works past MAX_PATH whether or not the system allows long paths
/// (the manifest asks for them, but a registry setting has the last word).
std::wstring win32Path(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    if (native.size() < win32LongPathLength) {
        return native;
    }
    std::wstring full(native.size() + MAX_PATH, L'\0');
    DWORD length =
        ::GetFullPathNameW(native.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = ::GetFullPathNameW(native.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                    nullptr);
    }
    if (length == 0 || length >= full.size()) {
        return win32LongPath(native);
    }
    full.resize(length);
    return win32LongPath(full);
}

// One ReadFile/WriteFile moves at most a DWORD of bytes; larger requests loop.
constexpr std::size_t maxChunk = std::size_t{1} << 30;

OVERLAPPED overlappedAt(std::int64_t offset) {
    OVERLAPPED overlapped{};
    const auto value = static_cast<std::uint64_t>(offset);
    overlapped.Offset = static_cast<DWORD>(value & 0xFFFFFFFFu);
    overlapped.OffsetHigh = static_cast<DWORD>(value >> 32);
    return overlapped;
}

/// Writes all bytes at offset: into the document inside its size, or a new temporary file.
Status writeAllAt(HANDLE file, std::int64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, maxChunk));
        // An OVERLAPPED with an offset on a synchronous handle is a positional write.
        OVERLAPPED at = overlappedAt(offset + static_cast<std::int64_t>(done));
        DWORD n = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &n, &at) || n == 0) {
            return Error{ErrorCode::WriteFailed, offset};
        }
        done += n;
    }
    return success();
}

/// The code for a CreateFileW of path that failed with error.
ErrorCode openFailure(DWORD error, const std::filesystem::path& path) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ErrorCode::NotFound;
    case ERROR_ACCESS_DENIED: {
        // What a folder opened without FILE_FLAG_BACKUP_SEMANTICS gives too.
        const DWORD attributes = ::GetFileAttributesW(win32Path(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? ErrorCode::NotRegularFile
                   : ErrorCode::PermissionDenied;
    }
    case ERROR_CANT_RESOLVE_FILENAME:
        return ErrorCode::SymlinkLoop;
    case ERROR_PIPE_BUSY:
        return ErrorCode::NotRegularFile;
    default:
        return ErrorCode::OpenFailed;
    }
}

FileFingerprint fingerprintFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    FileFingerprint seen;
    seen.device = info.dwVolumeSerialNumber;
    seen.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    seen.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // 100-nanosecond ticks since 1601.
    const std::int64_t ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    seen.modifiedSeconds = ticks / 10'000'000;
    seen.modifiedNanoseconds = (ticks % 10'000'000) * 100;
    return seen;
}

/// fingerprintFrom with the change time of file, which only FILE_BASIC_INFO gives.
FileFingerprint fingerprintFrom(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info) {
    FileFingerprint seen = fingerprintFrom(info);
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic))) {
        const std::int64_t ticks = basic.ChangeTime.QuadPart;
        seen.changedSeconds = ticks / 10'000'000;
        seen.changedNanoseconds = (ticks % 10'000'000) * 100;
    }
    return seen;
}

} // namespace

Result<FileHandle> FileHandle::open(const std::filesystem::path& path, Access access) {
    const DWORD desired = GENERIC_READ | (access == Access::ReadWrite ? GENERIC_WRITE : 0);
    // Other handles of this process (and others) may read, write and even replace the
    // file while this one is open, as they may on POSIX.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = ::CreateFileW(win32Path(path).c_str(), desired, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Error{openFailure(::GetLastError(), path)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(file);
        return Error{ErrorCode::NotRegularFile};
    }
    return FileHandle(nativeOf(file), fingerprintFrom(file, info));
}

void FileHandle::close() {
    if (m_native != noHandle) {
        ::CloseHandle(handleOf(m_native));
        m_native = noHandle;
    }
}

Result<FileFingerprint> FileHandle::fingerprint() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handleOf(m_native), &info)) {
        return Error{ErrorCode::ReadFailed};
    }
    return fingerprintFrom(handleOf(m_native), info);
}

Result<FileFingerprint> fingerprintOf(const std::filesystem::path& path) {
    // The attributes alone, which even a file open elsewhere without sharing gives (the
    // change time needs FILE_READ_ATTRIBUTES).
    HANDLE file = ::CreateFileW(win32Path(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Error{openFailure(::GetLastError(), path)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = ::GetFileInformationByHandle(file, &info);
    const FileFingerprint seen = read ? fingerprintFrom(file, info) : FileFingerprint{};
    ::CloseHandle(file);
    if (!read) {
        return Error{ErrorCode::ReadFailed};
    }
    return seen;
}

Result<std::int64_t> FileHandle::size() const {
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(handleOf(m_native), &value)) {
        return Error{ErrorCode::ReadFailed};
    }
    return static_cast<std::int64_t>(value.QuadPart);
}

Result<std::size_t> FileHandle::readSome(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (offset < 0) {
        return Error{ErrorCode::ShortRead, offset};
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const auto chunk = static_cast<DWORD>(std::min(out.size() - done, maxChunk));
        // An OVERLAPPED with an offset on a synchronous handle is a positional read.
        OVERLAPPED at = overlappedAt(offset + static_cast<std::int64_t>(done));
        DWORD n = 0;
        if (!::ReadFile(handleOf(m_native), out.data() + done, chunk, &n, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            return Error{ErrorCode::ReadFailed, offset};
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

Status FileHandle::writeInside(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    return writeAllAt(handleOf(m_native), offset, bytes);
}

Status FileHandle::resize(std::int64_t newSize) {
    // NTFS allocates the clusters of a longer end of file at once: a full disk fails
    // here, with the size unchanged.
    LARGE_INTEGER end{};
    end.QuadPart = newSize;
    if (!::SetFilePointerEx(handleOf(m_native), end, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handleOf(m_native))) {
        return Error{ErrorCode::WriteFailed, newSize};
    }
    return success();
}

Status FileHandle::flush() {
    if (!::FlushFileBuffers(handleOf(m_native))) {
        return Error{ErrorCode::WriteFailed};
    }
    return success();
}

namespace {

/// A new temporary file beside target, open for writing, its name in temporary; or
/// INVALID_HANDLE_VALUE with the system's last error.
HANDLE createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = detail::temporaryPathFor(target);
        file = ::CreateFileW(win32Path(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return file;
}

} // namespace

Result<PreparedReplacement> PreparedReplacement::prepare(const std::filesystem::path& path,
                                                         std::span<const std::uint8_t> bytes,
                                                         const ReplaceOptions& options) {
    const auto target = detail::resolveSymlinks(path);
    const DWORD attributes = ::GetFileAttributesW(win32Path(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Error{openFailure(::GetLastError(), target)};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Error{ErrorCode::NotRegularFile};
    }

    std::filesystem::path temporary;
    HANDLE file = createTemporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        // A folder that takes no new file: the document may still be writable itself.
        if (::GetLastError() == ERROR_ACCESS_DENIED) {
            return prepareInPlace(target, bytes, options);
        }
        return Error{ErrorCode::WriteFailed};
    }
    auto fail = [&](ErrorCode code) -> Error {
        ::CloseHandle(file);
        ::DeleteFileW(win32Path(temporary).c_str());
        return Error{code};
    };
    if (auto written = writeAllAt(file, 0, bytes); !written) {
        return fail(ErrorCode::WriteFailed);
    }
    // The bytes reach the disk before the file takes the document's name, so that a
    // power cut after the replacement cannot leave the document with lost contents.
    if (options.flush && !::FlushFileBuffers(file)) {
        return fail(ErrorCode::WriteFailed);
    }
    if (!::CloseHandle(file)) {
        ::DeleteFileW(win32Path(temporary).c_str());
        return Error{ErrorCode::WriteFailed};
    }
    // The new file takes the original's attributes (hidden, archive, ...). A read-only
    // original cannot be replaced on Windows; commit() then fails and it stays.
    const DWORD kept = attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept != 0 && !::SetFileAttributesW(win32Path(temporary).c_str(), kept)) {
        ::DeleteFileW(win32Path(temporary).c_str());
        return Error{ErrorCode::WriteFailed};
    }
    PreparedReplacement prepared(target, options.flush);
    if (options.digest) {
        prepared.m_digest = contentDigest(bytes);
    }
    prepared.m_temporary = std::move(temporary);
    return prepared;
}

Result<PreparedReplacement>
PreparedReplacement::prepareCopy(const FileHandle& source, const std::filesystem::path& destination,
                                 const ReplaceOptions& options,
                                 std::optional<std::span<const std::uint8_t>> bytes) {
    std::filesystem::path temporary;
    HANDLE file = createTemporary(destination, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        return Error{ErrorCode::WriteFailed};
    }
    auto fail = [&](ErrorCode code) -> Error {
        ::CloseHandle(file);
        ::DeleteFileW(win32Path(temporary).c_str());
        return Error{code};
    };
    const auto copied = detail::copyContent(
        source, bytes, [&](std::int64_t at, std::span<const std::uint8_t> piece) {
            return writeAllAt(file, at, piece);
        });
    if (!copied) {
        return fail(copied.error().code == ErrorCode::ReadFailed ? ErrorCode::ReadFailed
                                                                 : ErrorCode::WriteFailed);
    }
    if (options.flush && !::FlushFileBuffers(file)) {
        return fail(ErrorCode::WriteFailed);
    }
    if (!::CloseHandle(file)) {
        ::DeleteFileW(win32Path(temporary).c_str());
        return Error{ErrorCode::WriteFailed};
    }
    PreparedReplacement prepared(destination, options.flush);
    prepared.m_temporary = std::move(temporary);
    return prepared;
}

namespace {

/// Pauses between attempts at the replacement, about a second in all: long enough
/// for a virus scanner or an indexer to finish with a file it opened, short enough
/// for the user who waits.
constexpr std::array<DWORD, 6> retryPauses{25, 50, 100, 175, 250, 400};

/// Whether error is what another program holding one of the files open gives: worth
/// another attempt once it may have let go.
bool mayPassByItself(DWORD error, const std::wstring& document) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED: // both files still under their own names
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        return true;
    case ERROR_ACCESS_DENIED: {
        // What a file held open for deletion gives too; a read-only document stays so.
        const DWORD attributes = ::GetFileAttributesW(document.c_str());
        return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
    }
    default:
        return false;
    }
}

/// Runs attempt until it succeeds, fails with an error that will not pass by itself,
/// or the pauses run out; returns ERROR_SUCCESS or the last error.
template <class Attempt> DWORD withRetries(const std::wstring& document, Attempt attempt) {
    for (std::size_t pause = 0;; ++pause) {
        if (attempt()) {
            return ERROR_SUCCESS;
        }
        const DWORD error = ::GetLastError();
        if (pause == retryPauses.size() || !mayPassByItself(error, document)) {
            return error;
        }
        ::Sleep(retryPauses[pause]);
    }
}

bool moveFile(const std::wstring& from, const std::wstring& to, DWORD flags = 0) {
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

} // namespace

Status PreparedReplacement::commitRename() {
    const auto temporary = win32Path(std::exchange(m_temporary, {}));
    const auto document = win32Path(m_target);
    // ReplaceFileW gives the new file the document's security descriptor, creation
    // time and named streams, which a rename would drop; hard links to the document
    // keep the old bytes either way. It moves the document to the backup name, then the
    // new file to the document's name: with a name of our own for the backup, every
    // way it can fail leaves both files where this function finds them again.
    //
    // Windows documents neither call as atomic, nor as on the disk when it returns
    // (REPLACEFILE_WRITE_THROUGH is "not supported"; MOVEFILE_WRITE_THROUGH concerns
    // moves done by copying, which a rename within one folder is not). What holds: the
    // new bytes were flushed in prepare(), before any rename, and a crash between the
    // two renames leaves the old bytes under the backup's name and the new ones under
    // theirs, losing neither.
    const auto backup = win32Path(detail::temporaryPathFor(m_target));
    DWORD error = withRetries(document, [&] {
        return ::ReplaceFileW(document.c_str(), temporary.c_str(), backup.c_str(),
                              REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                              nullptr, nullptr) != 0;
    });
    if (error == ERROR_SUCCESS) {
        ::DeleteFileW(backup.c_str());
        return success();
    }
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The document went to the backup name and the new file kept its own: finish
        // the move by hand, or else put the document back. Should both fail, both files
        // stay, and neither the old bytes nor the new ones are lost.
        if (moveFile(temporary, document)) {
            ::DeleteFileW(backup.c_str());
            return success();
        }
        if (moveFile(backup, document)) {
            ::DeleteFileW(temporary.c_str());
        }
        return Error{ErrorCode::ReplaceFailed};
    }
    if (!mayPassByItself(error, document)) {
        // Refused for another reason (a file system or a share that does not replace
        // files, a document deleted meanwhile): a plain rename over the document.
        error = withRetries(
            document, [&] { return moveFile(temporary, document, MOVEFILE_REPLACE_EXISTING); });
        if (error == ERROR_SUCCESS) {
            return success();
        }
    }
    // The document is as it was: the new file is of no use.
    ::DeleteFileW(temporary.c_str());
    return Error{ErrorCode::ReplaceFailed};
}

Status createFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                            const ReplaceOptions& options) {
    std::filesystem::path temporary;
    HANDLE file = createTemporary(path, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        return Error{::GetLastError() == ERROR_ACCESS_DENIED ? ErrorCode::PermissionDenied
                                                             : ErrorCode::WriteFailed};
    }
    const bool written =
        writeAllAt(file, 0, bytes).ok() && (!options.flush || ::FlushFileBuffers(file));
    if (!::CloseHandle(file) || !written) {
        ::DeleteFileW(win32Path(temporary).c_str());
        return Error{ErrorCode::WriteFailed};
    }
    // Without MOVEFILE_REPLACE_EXISTING the move never takes the place of a file.
    if (!moveFile(win32Path(temporary), win32Path(path))) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(win32Path(temporary).c_str());
        return Error{error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                         ? ErrorCode::FileChanged
                         : ErrorCode::ReplaceFailed};
    }
    return success();
}

void ignoreFileSizeSignal() {
    // Windows has no file-size signal: a write past a quota simply fails.
}

std::size_t maxNameLength(const std::filesystem::path&) {
    // NTFS, exFAT and FAT with long names all stop at 255 UTF-16 units.
    return 255;
}

std::filesystem::path executableFolder() {
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            std::error_code ec;
            return std::filesystem::current_path(ec);
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        // Truncated: try again with a larger buffer (long paths reach 32767 characters).
        if (name.size() >= 32768) {
            std::error_code ec;
            return std::filesystem::current_path(ec);
        }
        name.resize(name.size() * 2);
    }
}

} // namespace trovela

#endif // _WIN32
