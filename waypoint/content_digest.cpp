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

/// a * b modulo the prime, for a and b below 2^62.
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

/// The digest of bytes that begin at word index first of the file, added to digest.
std::uint64_t accumulate(std::uint64_t digest, std::uint64_t first,
                         std::span<const std::uint8_t> bytes) {
    // Four words at a time with four powers of their own: the multiplications of one
    // lane do not wait for another's.
    const std::uint64_t step = power(base, 4);
    std::uint64_t powers[4];
    powers[0] = power(base, first + 1);
    for (int lane = 1; lane < 4; ++lane) {
        powers[lane] = multiply(powers[lane - 1], base);
    }
    std::uint64_t sums[4] = {digest, 0, 0, 0};
    const std::size_t words = bytes.size() / 8;
    std::size_t k = 0;
    for (; k + 4 <= words; k += 4) {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + 8 * (k + static_cast<std::size_t>(lane)), 8);
            if constexpr (std::endian::native == std::endian::big) {
                word = loadWord(bytes.data() + 8 * (k + static_cast<std::size_t>(lane)), 8);
            }
            sums[lane] = add(sums[lane], multiply(fold(word), powers[lane]));
            powers[lane] = multiply(powers[lane], step);
        }
    }
    std::uint64_t total = add(add(sums[0], sums[1]), add(sums[2], sums[3]));
    std::uint64_t at = powers[0];
    for (; k * 8 < bytes.size(); ++k) {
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
