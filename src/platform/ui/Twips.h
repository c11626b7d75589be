#pragma once

#include <QSize>

namespace vek {

// Window sizes are given in twips: 15 twips make one pixel at 96 dpi. A positive length is never
// less than one pixel; lengths are rounded to the nearest pixel.
inline constexpr int kTwipsPerPixel = 15;
constexpr int twips(int length)
{
    if (length <= 0)
        return 0;
    const int px = (length + kTwipsPerPixel / 2) / kTwipsPerPixel;
    return px < 1 ? 1 : px;
}
inline QSize twips(int width, int height)
{
    return {twips(width), twips(height)};
}

} // namespace vek
