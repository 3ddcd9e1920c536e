// The best plain program for trovela-cli dump --format json on a sound file: one read,
// the text made in a buffer that stays in the cache (std::to_chars for the shortest text
// of every float) and written whenever it fills, with nothing of the project in it.
// Linked with the C++ runtime inside, so that it pays no loading of it. Not the floor
// of dump, which only writes the bytes: the table shows it beside, and
// trovela_cli_bench checks that it prints the same bytes.
//
//   trovela_plain_dump FILE

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "trovela_plain_dump: %s\n", what);
    std::exit(2);
}

void writeAll(const char* bytes, std::size_t length) {
    for (std::size_t done = 0; done < length;) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, length - done);
        if (n <= 0) {
            fail("cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
}

/// 64 KiB and room for one more point or link past it.
constexpr std::size_t bufferSize = 64 * 1024;
char buffer[bufferSize + 512];

struct Out {
    char* at = buffer;
    /// Writes what the buffer holds once it is past its size.
    void spill() {
        if (at >= buffer + bufferSize) {
            writeAll(buffer, static_cast<std::size_t>(at - buffer));
            at = buffer;
        }
    }
    void text(const char* s) {
        const std::size_t n = std::strlen(s);
        std::memcpy(at, s, n);
        at += n;
    }
    void number(long value) { at = std::to_chars(at, at + 24, value).ptr; }
    void real(float value) {
        if (!std::isfinite(value)) {
            fail("a value that is not finite: only sound files are dumped");
        }
        at = std::to_chars(at, at + 24, value).ptr;
    }
};

template <typename T> T load(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fail("usage: trovela_plain_dump FILE");
    }
    const int file = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || ::fstat(file, &info) != 0) {
        fail("cannot open the file");
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    auto* bytes = static_cast<unsigned char*>(std::malloc(size + 1));
    if (bytes == nullptr || ::read(file, bytes, size) != static_cast<ssize_t>(size) || size < 8) {
        fail("cannot read the file");
    }
    const auto count = load<std::int32_t>(bytes + 4);
    std::size_t links = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        links += bytes[8 + 30 * std::size_t(k) + 28];
    }
    if (count < 1 || 8 + 30 * std::size_t(count) + 8 * links != size) {
        fail("not a sound file: only sound files are dumped");
    }
    Out out;
    out.text("{\"format\":1,\"signature\":\"");
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i) {
        *out.at++ = digits[bytes[i] >> 4];
        *out.at++ = digits[bytes[i] & 15];
    }
    out.text("\",\"pointCount\":");
    out.number(count);
    out.text(",\"points\":[");
    const unsigned char* link = bytes + 8 + 30 * std::size_t(count);
    for (std::int32_t k = 0; k < count; ++k) {
        const unsigned char* p = bytes + 8 + 30 * std::size_t(k);
        out.text(k == 0 ? "\n{\"index\":" : ",\n{\"index\":");
        out.number(k);
        out.text(",\"x\":");
        out.real(load<float>(p));
        out.text(",\"y\":");
        out.real(load<float>(p + 4));
        out.text(",\"z\":");
        out.real(load<float>(p + 8));
        // The whole numbers after the coordinates: their names and where they lie.
        static constexpr struct {
            const char* name;
            int offset;
            bool wide; ///< 16 bits, else 8
        } fields[] = {{",\"type\":", 12, true},       {",\"np\":", 14, true},
                      {",\"nen1\":", 16, true},       {",\"nen2\":", 18, true},
                      {",\"nen31\":", 20, false},     {",\"nen32\":", 21, false},
                      {",\"nen4\":", 22, true},       {",\"nen5\":", 24, true},
                      {",\"nen6\":", 26, true},       {",\"linkCount\":", 28, false},
                      {",\"linkCount2\":", 29, false}};
        for (const auto& field : fields) {
            out.text(field.name);
            out.number(field.wide ? load<std::int16_t>(p + field.offset) : p[field.offset]);
        }
        out.text(",\"links\":[");
        for (int row = 0; row < p[28]; ++row, link += 8) {
            out.text(row == 0 ? "{\"target\":" : ",{\"target\":");
            out.number(load<std::int16_t>(link));
            out.text(",\"linkType\":");
            out.number(load<std::int16_t>(link + 2));
            out.text(",\"distance\":");
            out.real(load<float>(link + 4));
            *out.at++ = '}';
            out.spill();
        }
        out.text("]}");
        out.spill();
    }
    out.text("\n],\"tail\":\"\"}\n");
    writeAll(buffer, static_cast<std::size_t>(out.at - buffer));
    return 0;
}
