/* The floor of a trovela-cli command as a process of its own: the least a program must
 * do to give the command's result, with nothing of the project in it. Written in C, so
 * that it pays no C++ runtime's loading, and with no buffer filled before it is read
 * into. Started by trovela_cli_bench beside the command it judges.
 *
 *   trovela_cli_floor read FILE                 one read of FILE (check)
 *   trovela_cli_floor table FILE                one read of FILE's header, then one of
 *                                               the point records it counts, as far as
 *                                               the file holds them (info)
 *   trovela_cli_floor print FILE BYTES          one read, then BYTES to standard output,
 *                                               the file's bytes over and over (dump)
 *   trovela_cli_floor replace FILE BYTES [N]    one read, then N times (default 1): BYTES
 *                                               to a new file beside FILE, flushed, renamed
 *                                               over FILE (the last time) or a copy of it
 *                                               (the times before), and the folder flushed
 *                                               (add, delete, link, unlink, ...)
 *   trovela_cli_floor rewrite FROM FILE BYTES   one read of FROM, then BYTES of it to a new
 *                                               file beside FILE, flushed, renamed over
 *                                               FILE, and the folder flushed (build)
 */

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

static void fail(const char* what, const char* name) {
    fprintf(stderr, "trovela_cli_floor: %s %s: %s\n", what, name, strerror(errno));
    exit(2);
}

static size_t byteCount(const char* text) {
    char* end = NULL;
    const unsigned long long value = strtoull(text, &end, 10);
    if (end == text || *end != '\0') {
        errno = EINVAL;
        fail("not a byte count:", text);
    }
    return (size_t)value;
}

/* The bytes of a file read whole with one read call, into a buffer nobody filled. */
struct Bytes {
    unsigned char* data;
    size_t size;
};

static struct Bytes readOnce(const char* path) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (file < 0 || fstat(file, &info) != 0) {
        fail("cannot open", path);
    }
    struct Bytes bytes = {malloc((size_t)info.st_size + 1), (size_t)info.st_size};
    if (bytes.data == NULL) {
        fail("out of memory for", path);
    }
    if (read(file, bytes.data, bytes.size) != (ssize_t)bytes.size) {
        fail("short read of", path);
    }
    close(file);
    return bytes;
}

/* The header, then the point records it counts that lie inside the file: what info
 * reads, which never reads a link. */
static void readTable(const char* path) {
    enum { headerSize = 8, recordSize = 30 };
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    unsigned char header[headerSize];
    if (file < 0 || fstat(file, &info) != 0) {
        fail("cannot open", path);
    }
    if (pread(file, header, headerSize, 0) != headerSize) {
        fail("short read of the header of", path);
    }
    int32_t count;
    memcpy(&count, header + 4, sizeof count);
    const size_t inFile = ((size_t)info.st_size - headerSize) / recordSize;
    const size_t records = count < 0 ? 0 : (size_t)count < inFile ? (size_t)count : inFile;
    unsigned char* table = malloc(records * recordSize + 1);
    if (table == NULL) {
        fail("out of memory for", path);
    }
    if (pread(file, table, records * recordSize, headerSize) != (ssize_t)(records * recordSize)) {
        fail("short read of the points of", path);
    }
    close(file);
    free(table);
}

/* Writes count bytes to file: the source's bytes over and over, as few calls as the
 * system takes (one, unless a pipe fills). */
static void writeRepeated(int file, const struct Bytes* source, size_t count, const char* name) {
    if (source->size == 0 && count > 0) {
        errno = EINVAL;
        fail("nothing to write from an empty file to", name);
    }
    enum { most = 64 };
    struct iovec pieces[most];
    while (count > 0) {
        int used = 0;
        size_t asked = 0;
        while (used < most && asked < count) {
            const size_t piece = count - asked < source->size ? count - asked : source->size;
            pieces[used].iov_base = source->data;
            pieces[used].iov_len = piece;
            asked += piece;
            ++used;
        }
        ssize_t n = writev(file, pieces, used);
        if (n <= 0) {
            fail("cannot write", name);
        }
        /* A short write (a pipe): what is left starts in the middle of the source. */
        size_t done = (size_t)n;
        count -= done;
        if (done % source->size != 0 && count > 0) {
            const size_t from = done % source->size;
            const size_t rest = source->size - from < count ? source->size - from : count;
            size_t written = 0;
            while (written < rest) {
                n = write(file, source->data + from + written, rest - written);
                if (n <= 0) {
                    fail("cannot write", name);
                }
                written += (size_t)n;
            }
            count -= rest;
        }
    }
}

/* The durable replacement of target by size bytes of source: a new file, flushed,
 * renamed over the target, the folder flushed so that the rename itself survives a
 * power cut. */
static void replaceWith(const char* target, const struct Bytes* source, size_t size) {
    char temporary[4096];
    char folder[4096];
    snprintf(temporary, sizeof temporary, "%s.floor-tmp", target);
    snprintf(folder, sizeof folder, "%s", target);
    char* slash = strrchr(folder, '/');
    if (slash == NULL) {
        strcpy(folder, ".");
    } else if (slash == folder) {
        folder[1] = '\0';
    } else {
        *slash = '\0';
    }
    const int file = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        fail("cannot create", temporary);
    }
    writeRepeated(file, source, size, temporary);
    if (fsync(file) != 0 || close(file) != 0) {
        fail("cannot flush", temporary);
    }
    if (rename(temporary, target) != 0) {
        fail("cannot rename", temporary);
    }
    const int directory = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || fsync(directory) != 0 || close(directory) != 0) {
        fail("cannot flush the folder", folder);
    }
}

static int usage(void) {
    fputs("usage: trovela_cli_floor read FILE | table FILE | print FILE BYTES |"
          " replace FILE BYTES [COPIES] | rewrite FROM FILE BYTES\n",
          stderr);
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const char* mode = argv[1];
    const char* path = argv[2];
    if (strcmp(mode, "read") == 0 && argc == 3) {
        struct Bytes bytes = readOnce(path);
        free(bytes.data);
        return 0;
    }
    if (strcmp(mode, "table") == 0 && argc == 3) {
        readTable(path);
        return 0;
    }
    if (strcmp(mode, "print") == 0 && argc == 4) {
        struct Bytes bytes = readOnce(path);
        writeRepeated(STDOUT_FILENO, &bytes, byteCount(argv[3]), "standard output");
        free(bytes.data);
        return 0;
    }
    if (strcmp(mode, "replace") == 0 && (argc == 4 || argc == 5)) {
        const size_t size = byteCount(argv[3]);
        const size_t copies = argc == 5 ? byteCount(argv[4]) : 1;
        struct Bytes bytes = readOnce(path);
        for (size_t k = 1; k <= copies; ++k) {
            char copy[4096];
            snprintf(copy, sizeof copy, "%s.copy%zu", path, k);
            replaceWith(k == copies ? path : copy, &bytes, size);
        }
        free(bytes.data);
        return 0;
    }
    if (strcmp(mode, "rewrite") == 0 && argc == 5) {
        struct Bytes bytes = readOnce(path);
        replaceWith(argv[3], &bytes, byteCount(argv[4]));
        free(bytes.data);
        return 0;
    }
    return usage();
}
