/*
 * Helpers for drawing pictures: mirroring by the app's flip setting, fitting a size into an area,
 * and painting over a white fill, optionally through an off-screen buffer.
 */
#include "PictureDrawing.h"

#include "AppState.h"
#include "Utilities.h"

#include <QPainter>

QImage shownPicture(const QImage &picture) {
    AppState *app = AppState::instance();
    // Without an AppState instance the picture is returned unflipped.
    return app && app->ShouldFlipImage() ? Utilities::FlipHorizontal(picture) : picture;
}

QRectF fitPicture(QSizeF picture, int width, double availableHeight, bool marginMode) {
    const int W = width;
    const double A = availableHeight;
    const double R = picture.width() / picture.height();
    double DW, DH;
    // Example: a 300×100 picture (R = 3) in an 800×400 area has W/A = 2 < 3, so it fills the
    // width. With marginMode DW = 760 and DH ≈ 253.3, placed at x = 20, y ≈ 73.3.
    if (W / A < R) {
        DW = marginMode ? W - W / 20.0 : double(W);
        DH = DW / R;
    } else {
        DH = A;
        DW = A * R;
    }
    return QRectF(W / 2.0 - DW / 2.0, A / 2.0 - DH / 2.0, DW, DH);
}

void paintOnWhite(QImage &image, bool useBuffer, const std::function<void(QPainter &, int, int)> &paint) {
    const QSizeF logical = image.deviceIndependentSize();
    const int W = int(logical.width());
    const int H = int(logical.height());
    // Logical sizes below one pixel also end here, with nothing painted.
    if (W <= 0 || H <= 0)
        return;

    QImage buffer;
    QImage *surface = &image;
    if (useBuffer) {
        buffer = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        buffer.setDevicePixelRatio(image.devicePixelRatio());
        surface = &buffer;
    }

    {
        QPainter g(surface);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.fillRect(QRect(0, 0, W, H), QColor(255, 255, 255));
        paint(g, W, H);
    }

    if (useBuffer) {
        QPainter out(&image);
        // Source mode replaces the image's pixels, alpha included, instead of blending the buffer
        // over the old contents.
        out.setCompositionMode(QPainter::CompositionMode_Source);
        out.drawImage(QPoint(0, 0), buffer);
    }
}
