// The parts of file access that are the same on every system; the system calls
// themselves live in file_access_posix.cpp and file_access_win32.cpp.

#include "waypoint/file_access.h"

#include <algorithm>

namespace trovela {

FileHandle::~FileHandle() {
    close();
}

FileHandle::FileHandle(FileHandle&& other) noexcept : m_native(other.m_native) {
    other.m_native = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        m_native = other.m_native;
        other.m_native = -1;
    }
    return *this;
}

Status FileHandle::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    auto bytes = readUpTo(offset, out.size());
    if (!bytes) {
        return bytes.error();
    }
    if (bytes->size() != out.size()) {
        return Error{ErrorCode::ShortRead, offset};
    }
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return success();
}

Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
    auto file = FileHandle::open(path, Access::Read);
    if (!file) {
        return file.error();
    }
    auto size = file->size();
    if (!size) {
        return size.error();
    }
    auto bytes = file->readUpTo(0, static_cast<std::size_t>(*size));
    if (!bytes) {
        return bytes.error();
    }
    if (static_cast<std::int64_t>(bytes->size()) != *size) {
        return Error{ErrorCode::ShortRead, static_cast<std::int64_t>(bytes->size())};
    }
    return bytes;
}

ReplaceOptions& defaultReplaceOptions() {
    static ReplaceOptions options;
    return options;
}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_flush(other.m_flush) {
    other.m_temporary.clear();
}

PreparedReplacement::~PreparedReplacement() {
    if (!m_temporary.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temporary, ec);
    }
}

Status replaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                             const ReplaceOptions& options) {
    auto prepared = PreparedReplacement::prepare(path, bytes, options);
    if (!prepared) {
        return prepared.error();
    }
    return prepared->commit();
}

} // namespace trovela
