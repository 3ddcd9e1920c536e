/*
 * Converts bytes to hex text and back, and turns the words for NaN and the infinities into floats.
 * writeNanText and floatWord mirror each other: the digits are the float's bits, highest first,
 * whatever the byte order of the machine.
 */
#include "cli/text_form.h"

#include <bit>
#include <cmath>
#include <limits>

namespace trovela::cli {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

void writeNanText(char* out, std::uint32_t bits) {
    out[0] = 'N', out[1] = 'a', out[2] = 'N', out[3] = ':';
    for (int i = 0; i < 8; ++i) {
        // For the bits 7FC00001, i = 0 shifts by 28 and gives 7, and i = 7 shifts by 0 and gives
        // 1.
        out[4 + i] = hexDigits[(bits >> (28 - 4 * i)) & 0xF];
    }
}

void writeHex(char* out, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        *out++ = hexDigits[byte >> 4];
        *out++ = hexDigits[byte & 0xF];
    }
}

bool readHex(std::string_view text, std::vector<std::uint8_t>& out) {
    if (text.size() % 2 != 0) {
        return false;
    }
    out.reserve(out.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            // The pairs before the bad one stay in out, so a caller must not use it after false.
            return false;
        }
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

std::optional<float> floatWord(std::string_view text) {
    if (text == "NaN") {
        return std::bit_cast<float>(canonicalNanBits);
    }
    if (text == "Infinity") {
        return std::numeric_limits<float>::infinity();
    }
    if (text == "-Infinity") {
        return -std::numeric_limits<float>::infinity();
    }
    std::vector<std::uint8_t> bytes;
    // The size check leaves exactly eight digits, so bytes holds the four that are read below.
    if (text.size() != nanTextSize || !text.starts_with("NaN:") ||
        !readHex(text.substr(4), bytes)) {
        return std::nullopt;
    }
    const std::uint32_t bits = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                               std::uint32_t{bytes[2]} << 8 | bytes[3];
    const float value = std::bit_cast<float>(bits);
    // "NaN:3F800000", for example, would be the plain number 1.
    if (!std::isnan(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace trovela::cli
