#pragma once

// How the process's allocator treats the large buffers every action uses: the whole
// image of a file (about 2 MB for a full one), its decoded points and links, the copy
// an edit makes. By default glibc hands each such block to the kernel when it is freed
// and takes a fresh mapping for the next one, whose every page then faults in again
// (slow on virtual machines), and it gives the top of its heap back past a small
// threshold. Both programs call keepLargeBuffers() first thing in main(), so that a
// freed image is reused by the next action instead.

namespace trovela {

/// Serves blocks up to 32 MiB from the heap and keeps up to 64 MiB of free heap instead
/// of giving it back (glibc; elsewhere nothing to do). Call it before any thread starts.
void keepLargeBuffers();

} // namespace trovela
