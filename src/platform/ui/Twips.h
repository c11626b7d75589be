#pragma once

#include <QFont>
#include <QFontInfo>
#include <QSize>
#include <algorithm>
#include <cmath>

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

// The windows' sizes in twips were designed for texts of 8.25 points at 96 dpi, 11 pixels high.
inline constexpr double kDesignedFontPixels = 11.0;

// How much larger than the designed texts `font` draws: the factor a length in twips grows by when
// its texts are drawn in `font`. Never below 1: a smaller font keeps the designed sizes.
inline double twipsScale(const QFont& font)
{
    return std::max(1.0, QFontInfo(font).pixelSize() / kDesignedFontPixels);
}

// A length in twips as pixels when the texts are drawn in `font`: in the proportion the design gave
// it to its texts. A positive length is never less than one pixel.
inline int twips(int length, const QFont& font)
{
    if (length <= 0)
        return 0;
    return std::max(1, int(std::lround(length * twipsScale(font) / kTwipsPerPixel)));
}
inline QSize twips(int width, int height, const QFont& font)
{
    return {twips(width, font), twips(height, font)};
}

} // namespace vek
