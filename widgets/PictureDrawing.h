#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>

class QPainter;

// What the picture views of the main and the quiz window share.

// The picture as the views show it: mirrored while the user has the
// pictures flipped, otherwise as it is.
QImage shownPicture(const QImage &picture);

// Where a picture of the given size is drawn when fitted, centred, into an
// area `width` wide and `availableHeight` high: a picture relatively wider
// than the area fills the width (less a twentieth with marginMode), any
// other fills the height. The top is measured from the top of that height.
QRectF fitPicture(QSizeF picture, int width, double availableHeight, bool marginMode);

// Paints on the image, first filled white over its logical size, with
// smooth scaling and anti-aliased text; `paint` gets the painter and that
// size. With useBuffer the painting is composed off-screen and then copied
// over the image as a whole. An image without area is left as it is.
void paintOnWhite(QImage &image, bool useBuffer, const std::function<void(QPainter &, int, int)> &paint);
