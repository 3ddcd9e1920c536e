// hold_file (Windows only): keeps a file open the way a virus scanner or an indexer
// does, for reading, sharing reads and writes but not deletion, so that a rewrite
// that renames over it meets a sharing violation until the time is up. With --lock it
// is another of Trovela's writers instead: it takes the document's advisory lock and
// holds that, sharing everything, so that a writer must wait while a rename over the
// file still works.
//   hold_file FILE MILLISECONDS [--lock]
// Prints "held" once the file is open (or locked). Exit status: 0 held and let go; 2 it
// could not be opened or locked, or the command line is wrong.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cstdio>
#include <cwchar>
#include <windows.h>

#include "waypoint/document_lock.h"

int wmain(int argc, wchar_t** argv) {
    const bool lock = argc == 4 && std::wcscmp(argv[3], L"--lock") == 0;
    if (argc != 3 && !lock) {
        std::fprintf(stderr, "usage: hold_file FILE MILLISECONDS [--lock]\n");
        return 2;
    }
    const unsigned long milliseconds = std::wcstoul(argv[2], nullptr, 10);
    if (lock) {
        auto held = trovela::DocumentLock::acquire(argv[1], std::chrono::milliseconds(0));
        if (!held) {
            std::fprintf(stderr, "hold_file: cannot lock the file\n");
            return 2;
        }
        std::printf("held\n");
        std::fflush(stdout);
        ::Sleep(milliseconds);
        return 0;
    }
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open the file (error %lu)\n", ::GetLastError());
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    ::Sleep(milliseconds);
    ::CloseHandle(file);
    return 0;
}
