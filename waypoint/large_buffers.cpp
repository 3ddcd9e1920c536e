#include "waypoint/large_buffers.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace trovela {

void keepLargeBuffers() {
#if defined(__GLIBC__)
    // 32 MiB is the largest mapping threshold glibc takes on 64-bit systems; a file
    // larger than that (only a file with most of its 255 links a point in use) still
    // gets a mapping of its own. Setting either value also stops glibc from moving the
    // thresholds itself.
    constexpr int mapAbove = 32 << 20;
    constexpr int keepUpTo = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, mapAbove);
    mallopt(M_TRIM_THRESHOLD, keepUpTo);
#endif
}

} // namespace trovela
