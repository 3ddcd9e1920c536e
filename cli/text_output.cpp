/*
 * Gathers output in a fixed buffer and passes it to the stream when it is full, flushed or
 * destroyed. The pending text lies between the start of m_buffer and m_end.
 */
#include "cli/text_output.h"

#include <cmath>
#include <ostream>

namespace trovela::cli {

TextOutput::TextOutput(std::ostream& out)
    : m_out(out), m_buffer(new char[capacity]), m_end(m_buffer.get()),
      m_limit(m_buffer.get() + capacity) {}

TextOutput::~TextOutput() {
    flush();
}

void TextOutput::putFloat(float value, bool quoteNotFinite) {
    const bool quoted = quoteNotFinite && !std::isfinite(value);
    // Two extra bytes for the quotes, reserved at once so that text and quotes need no further
    // check.
    makeRoom(maxFloatTextSize + 2);
    if (quoted) {
        *m_end++ = '"';
    }
    m_end = putFloatText(m_end, value);
    if (quoted) {
        *m_end++ = '"';
    }
}

void TextOutput::flush() {
    if (m_end != m_buffer.get()) {
        m_out.write(m_buffer.get(), m_end - m_buffer.get());
        m_end = m_buffer.get();
    }
}

// Bypasses the buffer, so pending text must be flushed first to keep the order.
void TextOutput::writeThrough(std::string_view text) {
    m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace trovela::cli
