#include "Cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vek {

int usableCores()
{
#if defined(__linux__)
    // A set large enough for any machine: the fixed cpu_set_t holds 1024 processors only.
    for (int processors = 1024; processors <= 1 << 16; processors *= 4) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (!set)
            break;
        const size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set);
        const bool read = sched_getaffinity(0, size, set) == 0;
        const int count = read ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read)
            return std::max(1, count);
    }
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace vek
