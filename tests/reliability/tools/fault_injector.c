// An LD_PRELOAD library that makes the k-th call of the file functions a program uses
// to write fail, as a failing disk or a full one makes them fail. Driven by:
//   TROVELA_FAULT_AT=k         the call that fails (1 = the first); 0 or unset: none
//   TROVELA_FAULT_ERRNO=EIO    or ENOSPC: the error it fails with
//   TROVELA_FAULT_REPORT=FILE  written at exit: "calls N" and, once it failed a call,
//                              "failed NAME"
//   TROVELA_FAULT_ARMED=0      count nothing until the program calls trovela_fault_arm()
// Calls on standard input, output and error are neither counted nor failed: they carry
// the program's report of what it did.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// One count runs through all the wrapped functions, not one count for each. With failAt 3, the
// sequence open, write, fsync fails at fsync, whatever the mix of names. The initial values matter
// until start() has run: with failAt 0 a call can be counted but not failed.
static long failAt = 0;
static long calls = 0;
static int failWith = EIO;
static int armed = 1;
// Points at the string literal the wrapper passed, so it needs no copy and stays valid until exit.
// NULL means that no call was failed, and finish() then leaves out the "failed" line.
static const char* failedName = NULL;
// Static storage starts as zeros, so an empty first byte means that no report was asked for.
static char reportPath[4096];

// Runs as the library is loaded, before the program's main(), so the settings are in place for the
// first file call main() makes.
__attribute__((constructor)) static void start(void) {
    const char* at = getenv("TROVELA_FAULT_AT");
    // atol gives 0 for text that is no number, which fails nothing, just as an unset variable
    // does.
    failAt = at ? atol(at) : 0;
    const char* error = getenv("TROVELA_FAULT_ERRNO");
    // The conditional binds last: only the exact text "ENOSPC" selects ENOSPC, and an unset or any
    // other value falls back to EIO.
    failWith = error && strcmp(error, "ENOSPC") == 0 ? ENOSPC : EIO;
    const char* report = getenv("TROVELA_FAULT_REPORT");
    if (report) {
        // Copies at most 4095 bytes, so the last byte of the zeroed array stays the terminator
        // even for a longer path.
        strncpy(reportPath, report, sizeof(reportPath) - 1);
    }
    const char* arm = getenv("TROVELA_FAULT_ARMED");
    // Only the exact text "0" starts the library disarmed; unset or anything else counts from the
    // start.
    armed = !(arm && strcmp(arm, "0") == 0);
}

// Runs on a normal exit or a return from main(). A process ended by a signal or by _exit() leaves
// no report, so a reader has to cope with there being no file.
__attribute__((destructor)) static void finish(void) {
    if (!reportPath[0]) {
        return;
    }
    // Straight to the system: the wrapped functions below would count these calls.
    const int file = (int)syscall(SYS_openat, AT_FDCWD, reportPath,
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        return;
    }
    char text[256];
    // Without a failure the three strings are empty and the text is just "calls 12" and a newline.
    // If fsync was failed as call 7 and two more calls followed, it is "calls 9" and then "failed
    // fsync": the count is the run's total, not the place of the failure. runInjected() reads the
    // number after the first space of the first line and looks for "failed ", so both must keep
    // this form.
    const int length = snprintf(text, sizeof(text), "calls %ld\n%s%s%s", calls,
                                failedName ? "failed " : "", failedName ? failedName : "",
                                failedName ? "\n" : "");
    syscall(SYS_write, file, text, (size_t)length);
    syscall(SYS_close, file);
}

// Not static, because core_writer finds it by name through dlsym. It leaves the count alone: a run
// that started disarmed still has calls at 0, so k = 1 is the first counted call after arming.
void trovela_fault_arm(void) {
    armed = 1;
}

/// True when this call is the one to fail; errno is then set.
static int fails(const char* name) {
    // Returns before the increment, so the calls a program makes while opening its document do not
    // shift the meaning of k.
    if (!armed) {
        return 0;
    }
    ++calls;
    // Equality, not "at least": one call fails and the later ones go through, so the program's own
    // clean-up after the error can still work. A test that raises k by one each run thus reaches
    // every counted call in turn, and is past the end once a run reports no failure.
    if (failAt > 0 && calls == failAt) {
        failedName = name;
        errno = failWith;
        return 1;
    }
    return 0;
}

// RTLD_NEXT looks for the name in the libraries after this one, which finds the C library's
// function. Calling it by its plain name would enter the wrapper again without end.
#define NEXT(name, type) ((type)dlsym(RTLD_NEXT, name))

// O_TMPFILE is made of several bits, one of them shared with O_DIRECTORY, so all of them are
// compared. A plain test for non-zero would take opening a directory for a creation and read an
// argument the caller never passed. Where there is none, the 0 is handed on and has no effect.
static mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int)
                                                                 : 0;
}

/// open() and openat(), whose mode argument is there only when a file may be created.
#define OPENING(name, parameters, arguments)                                               \
    int name parameters {                                                                  \
        va_list rest;                                                                      \
        va_start(rest, flags);                                                             \
        const mode_t mode = modeOf(flags, rest);                                           \
        va_end(rest);                                                                      \
        if (fails(#name)) {                                                                \
            return -1;                                                                     \
        }                                                                                  \
        return NEXT(#name, int(*) parameters) arguments;                                   \
    }
// There is no descriptor to test yet, so each armed open counts, for reading as well as for
// writing. The 64 names are separate symbols that programs built for large files may call, so each
// needs its own wrapper.
OPENING(open, (const char* path, int flags, ...), (path, flags, mode))
OPENING(open64, (const char* path, int flags, ...), (path, flags, mode))
OPENING(openat, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))
OPENING(openat64, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))

#define ON_FILE(file) ((file) > 2)

ssize_t read(int file, void* buffer, size_t count) {
    // The descriptor is tested first: for 0 to 2 the && stops there, and fails() neither counts
    // nor fails the call.
    if (ON_FILE(file) && fails("read")) {
        return -1;
    }
    return NEXT("read", ssize_t (*)(int, void*, size_t))(file, buffer, count);
}

ssize_t write(int file, const void* buffer, size_t count) {
    // A failed write stores nothing at all, since the real function is not reached; partial writes
    // are not imitated.
    if (ON_FILE(file) && fails("write")) {
        return -1;
    }
    return NEXT("write", ssize_t (*)(int, const void*, size_t))(file, buffer, count);
}

// The name is turned into text for both the lookup and the report, so the report tells pread from
// pread64.
#define PREAD(name)                                                                        \
    ssize_t name(int file, void* buffer, size_t count, off_t offset) {                     \
        if (ON_FILE(file) && fails(#name)) {                                               \
            return -1;                                                                     \
        }                                                                                  \
        return NEXT(#name, ssize_t (*)(int, void*, size_t, off_t))(file, buffer, count,    \
                                                                    offset);               \
    }
PREAD(pread)
PREAD(pread64)

#define PWRITE(name)                                                                       \
    ssize_t name(int file, const void* buffer, size_t count, off_t offset) {               \
        if (ON_FILE(file) && fails(#name)) {                                               \
            return -1;                                                                     \
        }                                                                                  \
        return NEXT(#name, ssize_t (*)(int, const void*, size_t, off_t))(file, buffer,     \
                                                                          count, offset);  \
    }
PWRITE(pwrite)
PWRITE(pwrite64)

#define ON_DESCRIPTOR(name)                                                                \
    int name(int file) {                                                                   \
        if (ON_FILE(file) && fails(#name)) {                                               \
            return -1;                                                                     \
        }                                                                                  \
        return NEXT(#name, int (*)(int))(file);                                            \
    }
ON_DESCRIPTOR(fsync)
ON_DESCRIPTOR(fdatasync)

#define FTRUNCATE(name)                                                                    \
    int name(int file, off_t length) {                                                     \
        if (ON_FILE(file) && fails(#name)) {                                               \
            return -1;                                                                     \
        }                                                                                  \
        return NEXT(#name, int (*)(int, off_t))(file, length);                             \
    }
FTRUNCATE(ftruncate)
FTRUNCATE(ftruncate64)

int rename(const char* from, const char* to) {
    // Takes paths, not a descriptor, so each armed call counts. It fails before the real rename,
    // which leaves both names as they were.
    if (fails("rename")) {
        return -1;
    }
    return NEXT("rename", int (*)(const char*, const char*))(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (fails("renameat")) {
        return -1;
    }
    return NEXT("renameat", int (*)(int, const char*, int, const char*))(fromFolder, from,
                                                                         toFolder, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    // A failure here means that no new name appears at the target, and the source keeps the names
    // it had.
    if (fails("linkat")) {
        return -1;
    }
    return NEXT("linkat", int (*)(int, const char*, int, const char*, int))(fromFolder, from,
                                                                            toFolder, to, flags);
}

// On an injected failure info is left unfilled, so a caller that ignores the result reads whatever
// was there before.
#define FSTAT(name, type)                                                                  \
    int name(int file, type* info) {                                                       \
        if (ON_FILE(file) && fails(#name)) {                                               \
            return -1;                                                                     \
        }                                                                                  \
        return NEXT(#name, int (*)(int, type*))(file, info);                               \
    }
FSTAT(fstat, struct stat)
FSTAT(fstat64, struct stat64)

#define STAT(name, type)                                                                   \
    int name(const char* path, type* info) {                                               \
        if (fails(#name)) {                                                                \
            return -1;                                                                     \
        }                                                                                  \
        return NEXT(#name, int (*)(const char*, type*))(path, info);                       \
    }
STAT(stat, struct stat)
STAT(stat64, struct stat64)
