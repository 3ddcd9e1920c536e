// hold_file (Windows only): keeps a file open the way a virus scanner or an indexer
// does, for reading, sharing reads and writes but not deletion, so that a rewrite
// that renames over it meets a sharing violation until the time is up.
//   hold_file FILE MILLISECONDS
// Prints "held" once the file is open. Exit status: 0 held and let go; 2 it could not
// be opened or the command line is wrong.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cstdio>
#include <cwchar>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hold_file FILE MILLISECONDS\n");
        return 2;
    }
    const unsigned long milliseconds = std::wcstoul(argv[2], nullptr, 10);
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
