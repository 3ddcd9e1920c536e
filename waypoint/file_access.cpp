// The parts of file access that are the same on every system; the system calls
// themselves live in file_access_posix.cpp and file_access_win32.cpp.

#include "waypoint/file_access.h"

#include <random>
#include <string>

namespace trovela {

FileHandle::~FileHandle() {
    close();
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

Status FileHandle::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    // Straight into the caller's buffer: a bulk read of the point table must not
    // cost a second buffer of its size and a copy.
    auto done = readSome(offset, out);
    if (!done) {
        return done.error();
    }
    if (*done != out.size()) {
        return Error{ErrorCode::ShortRead, offset};
    }
    return success();
}

Status FileHandle::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    auto fileSize = size();
    if (!fileSize) {
        return fileSize.error();
    }
    if (offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > *fileSize) {
        return Error{ErrorCode::PastEnd, offset};
    }
    return writeInside(offset, bytes);
}

Result<std::vector<std::uint8_t>> FileHandle::readUpTo(std::int64_t offset,
                                                       std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    auto done = readSome(offset, bytes);
    if (!done) {
        return done.error();
    }
    bytes.resize(*done);
    return bytes;
}

namespace {
constexpr std::size_t lineSize = 64;
} // namespace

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
    return readWholeFile(*file, headroom);
}

Result<std::vector<std::uint8_t>> readWholeFile(const FileHandle& file, std::size_t headroom) {
    const auto size = static_cast<std::size_t>(file.sizeAtOpen());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size + headroom);
    bytes.resize(size);
    auto read = file.readSome(0, bytes);
    if (!read) {
        return read.error();
    }
    if (*read != size) {
        return Error{ErrorCode::ShortRead, static_cast<std::int64_t>(*read)};
    }
    return bytes;
}

namespace detail {

std::filesystem::path resolveSymlinks(const std::filesystem::path& path) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(path, ec);
    return ec ? path : resolved;
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix = temporaryFileMarker;
    for (int i = 0; i < 10; ++i) {
        suffix += digits[generator() % 36];
    }
    auto temporary = target;
    temporary += suffix;
    return temporary;
}

} // namespace detail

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
