#pragma once

// A digest of a file's bytes that a write in place brings up to date from the bytes it
// changes alone, without reading the rest of the file: the bytes, taken as 8-byte
// little-endian words, are the coefficients of a polynomial evaluated modulo the prime
// 2^61 - 1. Two different contents of one size share a digest only by a chance of
// about one in 2^58; it tells a file Trovela left from one another program rewrote,
// it is no defence against someone who means to deceive it.

#include "waypoint/result.h"

#include <cstdint>
#include <span>

namespace trovela {

class FileHandle;

/// The digest of bytes, a whole file's content.
std::uint64_t contentDigest(std::span<const std::uint8_t> bytes);

/// The digest of a file of digest once the bytes at offset, which held before, hold
/// after (of the same length) instead.
std::uint64_t digestAfterWrite(std::uint64_t digest, std::int64_t offset,
                               std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after);

/// The digest of everything file holds now, read in pieces.
Result<std::uint64_t> contentDigest(const FileHandle& file);

} // namespace trovela
