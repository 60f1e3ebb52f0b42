/*
 * Fits a window rectangle into an available screen area, shrinking and moving it as little as
 * needed.
 */
#include "WindowPlace.h"

#include <QtGlobal>

QRect WindowPlace::keptInside(const QRect &available, const QRect &whole) {
    QRect place(whole.topLeft(), whole.size().boundedTo(available.size()));
    // In an area from 0 to 1000, a 300-wide window at 900 moves to 700.
    place.moveLeft(qBound(available.left(), place.left(), available.left() + available.width() - place.width()));
    place.moveTop(qBound(available.top(), place.top(), available.top() + available.height() - place.height()));
    return place;
}
