#pragma once

#include <QRect>

// Keeping a window within reach on the screen.
namespace WindowPlace {

// The whole window (its frame included) made no larger than the available
// area and moved into it by as little as it takes: a window that fits keeps
// its size, and one already inside stays where it is.
QRect keptInside(const QRect &available, const QRect &whole);

} // namespace WindowPlace
