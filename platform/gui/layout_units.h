#pragma once

#include <QRect>
#include <QtGlobal>

namespace platform {

// Layout units to pixels at 96 dpi: a pixel is 4.57 units across and 4 down.
constexpr int xPixels(int units)
{
    return qRound(units / 4.57);
}

constexpr int yPixels(int units)
{
    return qRound(units / 4.0);
}

constexpr QRect pixelRect(int x, int y, int width, int height)
{
    return QRect(xPixels(x), yPixels(y), xPixels(width), yPixels(height));
}

} // namespace platform
