// The floor of a trovela-cli command as a process of its own: the least a program must
// do to give the command's result, with nothing of the project in it. Started by
// trovela_cli_bench beside the command it judges.
//
//   trovela_cli_floor read FILE                 one read of FILE (check)
//   trovela_cli_floor table FILE                one read of FILE's header and of the most
//                                               point records a file can hold (info)
//   trovela_cli_floor print FILE BYTES          one read, then BYTES to standard output (dump)
//   trovela_cli_floor replace FILE BYTES [N]    one read, then N times (default 1): BYTES
//                                               to a new file beside FILE, flushed, renamed
//                                               over FILE (the last time) or a copy of it
//                                               (the times before), and the folder flushed
//                                               (add)
//   trovela_cli_floor rewrite FROM FILE BYTES   one read of FROM, then BYTES of it to a new
//                                               file beside FILE, flushed, renamed over
//                                               FILE, and the folder flushed (build)

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "trovela_cli_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

std::size_t byteCount(const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') {
        errno = EINVAL;
        fail(std::string("not a byte count: ") + text);
    }
    return static_cast<std::size_t>(value);
}

/// Reads the whole of path (at most limit bytes of it) with one read call into the front
/// of a buffer of at least capacity bytes; the rest of the buffer is zeros.
std::vector<char> readOnce(const std::string& path, std::size_t capacity, std::size_t& size,
                           std::size_t limit = SIZE_MAX) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || ::fstat(file, &info) != 0) {
        fail("cannot open " + path);
    }
    size = std::min(static_cast<std::size_t>(info.st_size), limit);
    std::vector<char> bytes(std::max(size, capacity));
    if (::read(file, bytes.data(), size) != static_cast<ssize_t>(size)) {
        fail("short read of " + path);
    }
    ::close(file);
    return bytes;
}

void writeAll(int file, const char* bytes, std::size_t size, const std::string& what) {
    while (size > 0) {
        const ssize_t n = ::write(file, bytes, size);
        if (n <= 0) {
            fail("cannot write " + what);
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

/// Writes count bytes to standard output, the file's bytes over and over.
void print(const std::vector<char>& bytes, std::size_t fileSize, std::size_t count) {
    if (fileSize == 0 && count > 0) {
        errno = EINVAL;
        fail("nothing to print from an empty file");
    }
    while (count > 0) {
        const std::size_t chunk = std::min(count, fileSize);
        writeAll(STDOUT_FILENO, bytes.data(), chunk, "standard output");
        count -= chunk;
    }
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

/// The durable replacement of target by bytes: a new file, flushed, renamed over the
/// target, the folder flushed so that the rename itself survives a power cut.
void replace(const std::string& target, const char* bytes, std::size_t size) {
    const std::string temporary = target + ".floor-tmp";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        fail("cannot create " + temporary);
    }
    writeAll(file, bytes, size, temporary);
    if (::fsync(file) != 0 || ::close(file) != 0) {
        fail("cannot flush " + temporary);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        fail("cannot rename " + temporary);
    }
    const std::string folder = folderOf(target);
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || ::fsync(directory) != 0 || ::close(directory) != 0) {
        fail("cannot flush the folder " + folder);
    }
}

int usage() {
    std::fprintf(stderr, "usage: trovela_cli_floor read FILE | table FILE | print FILE BYTES |"
                         " replace FILE BYTES [COPIES] | rewrite FROM FILE BYTES\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string mode = argv[1];
    const std::string path = argv[2];
    std::size_t fileSize = 0;
    if (mode == "read" && argc == 3) {
        readOnce(path, 0, fileSize);
        return 0;
    }
    if (mode == "table" && argc == 3) {
        // The header and 32 767 records of 30 bytes: info reads no link.
        readOnce(path, 0, fileSize, 8 + 30 * 32767);
        return 0;
    }
    if (mode == "print" && argc == 4) {
        const auto bytes = readOnce(path, 0, fileSize);
        print(bytes, fileSize, byteCount(argv[3]));
        return 0;
    }
    if (mode == "replace" && (argc == 4 || argc == 5)) {
        const std::size_t size = byteCount(argv[3]);
        const std::size_t copies = argc == 5 ? byteCount(argv[4]) : 1;
        const auto bytes = readOnce(path, size, fileSize);
        for (std::size_t k = 1; k <= copies; ++k) {
            replace(k == copies ? path : path + ".copy" + std::to_string(k), bytes.data(), size);
        }
        return 0;
    }
    if (mode == "rewrite" && argc == 5) {
        const std::size_t size = byteCount(argv[4]);
        const auto bytes = readOnce(path, size, fileSize);
        replace(argv[3], bytes.data(), size);
        return 0;
    }
    return usage();
}
