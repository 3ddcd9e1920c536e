#include "waypoint/content_digest.h"

#include "waypoint/file_access.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace trovela {

namespace {

constexpr std::uint64_t prime = (std::uint64_t{1} << 61) - 1;
/// The point the polynomial is evaluated at: any fixed number below the prime.
constexpr std::uint64_t base = 0x1d3c'9b2f'47a5'e861 % prime;

/// a * b modulo the prime, for a below 2^63 and b below 2^61 (or both below 2^62).
std::uint64_t multiply(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    std::uint64_t folded =
        static_cast<std::uint64_t>(product & prime) + static_cast<std::uint64_t>(product >> 61);
    folded = (folded & prime) + (folded >> 61);
    return folded >= prime ? folded - prime : folded;
}

std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum >= prime ? sum - prime : sum;
}

/// A 64-bit word brought below 2^62, congruent to it modulo the prime.
std::uint64_t fold(std::uint64_t word) {
    return (word & prime) + (word >> 61);
}

std::uint64_t power(std::uint64_t x, std::uint64_t exponent) {
    std::uint64_t result = 1;
    while (exponent > 0) {
        if (exponent & 1) {
            result = multiply(result, x);
        }
        x = multiply(x, x);
        exponent >>= 1;
    }
    return result;
}

std::uint64_t loadWord(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = count; i-- > 0;) {
        word = (word << 8) | bytes[i];
    }
    return word;
}

/// The 8-byte little-endian word at bytes.
std::uint64_t wordAt(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big) {
        word = loadWord(bytes, 8);
    }
    return word;
}

/// The digest of bytes that begin at word index first of the file, added to digest.
std::uint64_t accumulate(std::uint64_t digest, std::uint64_t first,
                         std::span<const std::uint8_t> bytes) {
    // Word k of the blocks of four adds word * base^(first + 1 + k). Each lane j sums its
    // words (k = 4m + j) as a polynomial in base^4 by Horner's rule from the last block
    // back: one multiplication a word, and the four lanes do not wait for each other.
    // Each lane's sum is then raised by base^(first + 1 + j).
    const std::uint64_t step = power(base, 4);
    const std::size_t words = bytes.size() / 8;
    const std::size_t blocks = words / 4;
    std::uint64_t sums[4] = {0, 0, 0, 0};
    for (std::size_t m = blocks; m-- > 0;) {
        const std::uint8_t* block = bytes.data() + 32 * m;
        for (int lane = 0; lane < 4; ++lane) {
            // Below 2^62 + 7, not reduced: multiply takes it as it is.
            sums[lane] = multiply(sums[lane], step) + fold(wordAt(block + 8 * lane));
        }
    }
    std::uint64_t at = power(base, first + 1);
    std::uint64_t total = digest;
    for (int lane = 0; lane < 4; ++lane) {
        total = add(total, multiply(sums[lane], at));
        at = multiply(at, base);
    }
    at = multiply(power(base, 4 * blocks), power(base, first + 1));
    for (std::size_t k = 4 * blocks; k * 8 < bytes.size(); ++k) {
        const std::size_t count = std::min<std::size_t>(8, bytes.size() - 8 * k);
        total = add(total, multiply(fold(loadWord(bytes.data() + 8 * k, count)), at));
        at = multiply(at, base);
    }
    return total;
}

} // namespace

std::uint64_t contentDigest(std::span<const std::uint8_t> bytes) {
    return accumulate(0, 0, bytes);
}

std::uint64_t digestAfterWrite(std::uint64_t digest, std::int64_t offset,
                               std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after) {
    // Linear in every byte: byte i of the file adds byte * 256^(i mod 8) * base^(i/8 + 1).
    const auto start = static_cast<std::uint64_t>(offset);
    std::uint64_t word = start / 8;
    std::uint64_t at = power(base, word + 1);
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const std::uint64_t position = start + i;
        if (position / 8 != word) {
            at = multiply(at, power(base, position / 8 - word));
            word = position / 8;
        }
        if (before[i] == after[i]) {
            continue;
        }
        const std::uint64_t weight = multiply(at, std::uint64_t{1} << (8 * (position % 8)));
        digest = add(digest, multiply(after[i], weight));
        digest = add(digest, prime - multiply(before[i], weight));
    }
    return digest;
}

Result<std::uint64_t> contentDigest(const FileHandle& file) {
    // Pieces of whole words, so that each continues the polynomial where the last ended.
    constexpr std::size_t pieceSize = 1 << 16;
    std::vector<std::uint8_t> piece(pieceSize);
    std::uint64_t digest = 0;
    std::int64_t offset = 0;
    while (true) {
        auto read = file.readSome(offset, piece);
        if (!read) {
            return read.error();
        }
        digest = accumulate(digest, static_cast<std::uint64_t>(offset) / 8,
                            std::span<const std::uint8_t>(piece).first(*read));
        if (*read < pieceSize) {
            return digest;
        }
        offset += static_cast<std::int64_t>(*read);
    }
}

} // namespace trovela
