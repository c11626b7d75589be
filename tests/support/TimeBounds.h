#pragma once

#include <QtGlobal>

namespace vek::test {

// A time bound of a test, in milliseconds, for the build at hand. The bounds are set for a debug
// build; AddressSanitizer makes the same work several times slower, so there they are widened by
// the same factor (the work and its checks stay the same).
constexpr qint64 timeBoundMs(qint64 debugBuildMs)
{
#if defined(__SANITIZE_ADDRESS__)
    return debugBuildMs * 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return debugBuildMs * 4;
#else
    return debugBuildMs;
#endif
#else
    return debugBuildMs;
#endif
}

} // namespace vek::test
