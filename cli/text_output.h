#pragma once

// A buffered writer of text and numbers for output that runs to megabytes: no string
// and no allocation per value, one write to the stream per 64 KiB.

#include "waypoint/number_text.h"

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace trovela::cli {

class TextOutput {
  public:
    /// Writes to out; what is still buffered goes out with flush() or the destructor.
    explicit TextOutput(std::ostream& out);
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    TextOutput& operator<<(std::string_view text) {
        if (text.size() > room()) {
            flush();
            if (text.size() > capacity) {
                writeThrough(text);
                return *this;
            }
        }
        m_end = std::copy(text.begin(), text.end(), m_end);
        return *this;
    }
    /// A literal: its length is known here, so the copy needs no call.
    template <std::size_t N> TextOutput& operator<<(const char (&text)[N]) {
        static_assert(N - 1 <= capacity);
        makeRoom(N - 1);
        std::memcpy(m_end, text, N - 1);
        m_end += N - 1;
        return *this;
    }
    TextOutput& operator<<(char c) {
        makeRoom(1);
        *m_end++ = c;
        return *this;
    }
    /// A whole number in decimal.
    template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) TextOutput& operator<<(T value) {
        makeRoom(maxIntegerSize);
        m_end = std::to_chars(m_end, m_end + maxIntegerSize, value).ptr;
        return *this;
    }
    /// floatText(value): the shortest text that reads back to the same float; with
    /// quoteNotFinite, "NaN" and the infinities between quotes (JSON has no such numbers).
    void putFloat(float value, bool quoteNotFinite = false);

    /// Writes what is buffered to the stream.
    void flush();

  private:
    static constexpr std::size_t capacity = 64 * 1024;
    static constexpr std::size_t maxIntegerSize = 20; // "-9223372036854775808"

    std::size_t room() const { return static_cast<std::size_t>(m_limit - m_end); }
    void makeRoom(std::size_t size) {
        if (room() < size) {
            flush();
        }
    }
    void writeThrough(std::string_view text);

    std::ostream& m_out;
    std::unique_ptr<char[]> m_buffer;
    char* m_end;
    char* m_limit;
};

} // namespace trovela::cli
