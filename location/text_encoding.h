#pragma once

// 8-bit text inside files (location names and coordinates) is one byte per character
// in the system's 8-bit code page. These functions turn it into UTF-8 for the window.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trovela {

/// Decodes 8-bit text into UTF-8. A byte that is no character of the code page
/// becomes U+FFFD; a zero byte becomes a space, so that it cannot end the text early.
std::string decode8bit(std::span<const std::uint8_t> bytes);

/// Decodes many texts at once, in one conversion pass over all their bytes; the
/// result holds one UTF-8 text per input text, in the same order.
std::vector<std::string> decode8bitEach(std::span<const std::span<const std::uint8_t>> texts);

/// Name of the code page decode8bit reads: the locale's 8-bit charset, or
/// "WINDOWS-1251" when the locale's charset is UTF-8 or plain ASCII.
std::string eightBitCharset();

} // namespace trovela
