// The parts of file access that are the same on every system; the system calls
// themselves live in file_access_posix.cpp and file_access_win32.cpp.

#include "waypoint/file_access.h"

#include "waypoint/content_digest.h"

#include <algorithm>
#include <random>
#include <string>

namespace trovela {

FileHandle::~FileHandle() {
    close();
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_native(other.m_native), m_atOpen(other.m_atOpen) {
    other.m_native = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check a self-assignment would close the handle it is about to keep.
    if (this != &other) {
        close();
        m_native = other.m_native;
        m_atOpen = other.m_atOpen;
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
    // out may be partly filled by now; the error carries where the read began, not where the file
    // ended.
    if (*done != out.size()) {
        return Error{ErrorCode::ShortRead, offset};
    }
    return success();
}

// Asks for the size now, not sizeAtOpen(), because resize() may have changed it. In a 100-byte
// file, 4 bytes at offset 96 pass and 5 are PastEnd.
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

// Two spare lines cover the worst case: up to 63 bytes to reach a line start and up to 63 more to
// match the offset. With storage at address 4112 and file offset 100, the line starts at 4160 (48
// in), 100 & 63 adds 36, and m_begin lies 84 bytes in. The masks need lineSize to be a power of
// two.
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
    // A file that grew since the open yields only its first sizeAtOpen() bytes; one that shrank is
    // ShortRead, with the count that was read.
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
    // canonical() fails for a path that doesn't exist yet, such as a new file's, which then comes
    // back unchanged.
    return ec ? path : resolved;
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = temporaryFileMarker;
    for (int i = 0; i < 8; ++i) {
        name += digits[generator() % 36];
    }
    // The same folder keeps both names on one file system, which a rename in one step needs.
    return target.parent_path() / name;
}

Result<std::int64_t>
copyInPieces(const FileHandle& source,
             const std::function<Status(std::int64_t, std::span<const std::uint8_t>)>& write) {
    constexpr std::size_t pieceSize = 1 << 16;
    std::vector<std::uint8_t> piece(pieceSize);
    std::int64_t offset = 0;
    // Runs until a read returns nothing, not to sizeAtOpen(), so bytes appended meanwhile are
    // copied too. A 150000-byte file goes out as 65536, 65536 and 18928 bytes; an empty one
    // returns 0 without calling write.
    while (true) {
        auto read = source.readSome(offset, piece);
        if (!read) {
            return Error{ErrorCode::ReadFailed};
        }
        if (*read == 0) {
            return offset;
        }
        if (auto written = write(offset, std::span<const std::uint8_t>(piece).first(*read));
            !written) {
            return written.error();
        }
        offset += static_cast<std::int64_t>(*read);
    }
}

Result<std::int64_t>
copyContent(const FileHandle& source, std::optional<std::span<const std::uint8_t>> bytes,
            const std::function<Status(std::int64_t, std::span<const std::uint8_t>)>& write) {
    // An empty span is not the same as none: it stands for an empty source already read, and write
    // is still called once, with no bytes.
    if (!bytes) {
        return copyInPieces(source, write);
    }
    if (auto written = write(0, *bytes); !written) {
        return written.error();
    }
    return static_cast<std::int64_t>(bytes->size());
}

} // namespace detail

ReplaceOptions& defaultReplaceOptions() {
    // One object behind a mutable reference: a change reaches later calls that leave their options
    // out.
    static ReplaceOptions options;
    return options;
}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_unnamed(std::move(other.m_unnamed)), m_document(std::move(other.m_document)),
      m_firstChange(other.m_firstChange), m_sizeAtPrepare(other.m_sizeAtPrepare),
      m_tail(std::move(other.m_tail)), m_oldTail(std::move(other.m_oldTail)),
      m_digest(other.m_digest), m_pending(other.m_pending), m_flush(other.m_flush) {
    // A moved-from path has no promised value and a moved-from optional still counts as filled, so
    // both are emptied by hand; otherwise the source's destructor could delete the temporary file
    // now owned here.
    other.m_temporary.clear();
    other.m_unnamed.reset();
    other.m_document.reset();
    other.m_pending = false;
}

PreparedReplacement::~PreparedReplacement() {
    if (!m_temporary.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temporary, ec);
    }
}

Status PreparedReplacement::commit() {
    if (!m_pending) {
        return Error{ErrorCode::ReplaceFailed};
    }
    // Cleared before the attempt, so a commit that fails can't be repeated: a second call gets
    // ReplaceFailed.
    m_pending = false;
    if (m_document) {
        auto written = commitInPlace();
        m_document.reset();
        return written;
    }
    return commitRename();
}

namespace {

/// The offset of the first byte where the file differs from bytes, reading it in
/// pieces; the end of the shorter of the two when one begins the other.
Result<std::int64_t> firstDifference(const FileHandle& file, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t pieceSize = 1 << 16;
    std::vector<std::uint8_t> piece(pieceSize);
    // Contents that agree up to the shorter end return that length: 10 bytes against the same 10
    // plus 2 more give 10, and so do two equal contents of 10.
    const std::int64_t common =
        std::min(file.sizeAtOpen(), static_cast<std::int64_t>(bytes.size()));
    std::int64_t offset = 0;
    while (offset < common) {
        const auto count = static_cast<std::size_t>(
            std::min(static_cast<std::int64_t>(pieceSize), common - offset));
        auto read = file.readSome(offset, std::span(piece).first(count));
        if (!read) {
            return read.error();
        }
        if (*read != count) {
            return Error{ErrorCode::ShortRead, offset + static_cast<std::int64_t>(*read)};
        }
        const auto mismatch = std::mismatch(piece.begin(), piece.begin() + count,
                                            bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        if (mismatch.first != piece.begin() + count) {
            return offset + (mismatch.first - piece.begin());
        }
        offset += static_cast<std::int64_t>(count);
    }
    return common;
}

} // namespace

Result<PreparedReplacement> PreparedReplacement::prepareInPlace(const std::filesystem::path& target,
                                                                std::span<const std::uint8_t> bytes,
                                                                const ReplaceOptions& options) {
    auto document = FileHandle::open(target, Access::ReadWrite);
    if (!document) {
        return document.error();
    }
    auto first = firstDifference(*document, bytes);
    if (!first) {
        return first.error();
    }
    // The old bytes from the first change on, to put back when the write fails.
    auto old = document->readUpTo(*first, static_cast<std::size_t>(document->sizeAtOpen() - *first));
    if (!old) {
        return old.error();
    }
    // restoreInPlace() needs all the old bytes, so a file that shrank since the open is refused
    // before anything is written.
    if (static_cast<std::int64_t>(old->size()) != document->sizeAtOpen() - *first) {
        return Error{ErrorCode::ShortRead, *first};
    }
    PreparedReplacement prepared(target, options.flush);
    // Rewriting "abcdef" as "abXY" gives m_firstChange 2, m_sizeAtPrepare 6, m_tail "XY" and
    // m_oldTail "cdef"; commitInPlace() then writes at 2 and cuts the file to 4.
    prepared.m_firstChange = *first;
    prepared.m_sizeAtPrepare = document->sizeAtOpen();
    prepared.m_tail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(*first), bytes.end());
    prepared.m_oldTail = std::move(*old);
    if (options.digest) {
        prepared.m_digest = contentDigest(bytes);
    }
    // Its presence is what sends commit() down the in-place path.
    prepared.m_document = std::move(*document);
    return prepared;
}

Status PreparedReplacement::commitInPlace() {
    FileHandle& file = *m_document;
    auto size = file.size();
    if (!size) {
        return size.error();
    }
    // The bytes before the first change were compared with the file as it was then: a
    // file another program resized since would end up a mix of both.
    if (*size != m_sizeAtPrepare) {
        return Error{ErrorCode::WriteFailed};
    }
    const std::int64_t newSize = m_firstChange + static_cast<std::int64_t>(m_tail.size());
    // Used from the first change to the file on: the caller gets the original error only if the
    // old content was read back whole, else MaybeDamaged.
    auto failed = [&](const Error& error) -> Status {
        return restoreInPlace() ? Status(error) : Status(Error{ErrorCode::MaybeDamaged});
    };
    // Growing comes first because writeAt() refuses to extend the file, and because a full disk
    // then shows before an old byte is overwritten.
    if (newSize > *size) {
        if (auto grown = file.resize(newSize); !grown) {
            return failed(grown.error());
        }
    }
    if (auto written = file.writeAt(m_firstChange, m_tail); !written) {
        return failed(written.error());
    }
    // Shrinking comes last, so that after a failed write the file still has its old length and
    // restoring needs no new space.
    if (newSize < *size) {
        if (auto shrunk = file.resize(newSize); !shrunk) {
            return failed(shrunk.error());
        }
    }
    if (m_flush) {
        if (auto flushed = file.flush(); !flushed) {
            return failed(flushed.error());
        }
    }
    return success();
}

bool PreparedReplacement::restoreInPlace() {
    FileHandle& file = *m_document;
    // Each step is tried whatever the one before did; what counts is what is read back.
    auto size = file.size();
    // The length has to be back before writeAt() can put bytes up to the old end.
    if (size && *size < m_sizeAtPrepare) {
        [[maybe_unused]] const Status grown = file.resize(m_sizeAtPrepare);
    }
    auto held = file.readUpTo(m_firstChange, m_oldTail.size());
    // Skipped when the old bytes are still there, as when growing the file failed, to avoid a
    // needless write.
    if (!held || *held != m_oldTail) {
        [[maybe_unused]] const Status put = file.writeAt(m_firstChange, m_oldTail);
    }
    size = file.size();
    if (size && *size > m_sizeAtPrepare) {
        [[maybe_unused]] const Status shrunk = file.resize(m_sizeAtPrepare);
    }
    if (m_flush) {
        [[maybe_unused]] const Status flushed = file.flush();
    }
    auto now = file.size();
    // One byte more than the old tail is asked for, so a file that still runs on past its old end
    // can't compare equal.
    auto back = file.readUpTo(m_firstChange, m_oldTail.size() + 1);
    return now && *now == m_sizeAtPrepare && back && *back == m_oldTail;
}

Status copyFileAtomically(const FileHandle& source, const std::filesystem::path& destination,
                          const ReplaceOptions& options) {
    auto prepared = PreparedReplacement::prepareCopy(source, destination, options);
    if (!prepared) {
        return prepared.error();
    }
    // If this fails, prepared's destructor still removes a named temporary file on the way out.
    return prepared->commit();
}

Status replaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                             const ReplaceOptions& options) {
    auto prepared = PreparedReplacement::prepare(path, bytes, options);
    if (!prepared) {
        return prepared.error();
    }
    // Unlike a copy, this may write in place, if prepare() had to fall back to that.
    return prepared->commit();
}

} // namespace trovela
