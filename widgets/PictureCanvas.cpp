/*
 * A widget that paints a held image and red outline frames over it, and hands paints and left
 * clicks to callbacks. setImage clears the frames, so frames added afterwards last only until the
 * next image.
 */
#include "PictureCanvas.h"

#include <QMouseEvent>
#include <QPainter>

PictureCanvas::PictureCanvas(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void PictureCanvas::setImage(const QImage &image) {
    m_image = image;
    m_frames.clear();
    // A paint handler that sets a new image doesn't schedule another paint, because the paint
    // already running draws that image.
    if (!m_painting)
        update();
}

void PictureCanvas::addFrame(const QRect &rect) {
    m_frames.append(rect);
    update();
}

void PictureCanvas::paintEvent(QPaintEvent *) {
    m_painting = true;
    if (paintHandler)
        paintHandler(this);
    m_painting = false;

    QPainter p(this);
    // The image is drawn only when its logical size equals the widget's, so an image from before a
    // resize is never stretched.
    if (!m_image.isNull() && m_image.deviceIndependentSize().toSize() == size())
        p.drawImage(QPoint(0, 0), m_image);
    if (!m_frames.isEmpty()) {
        p.setPen(QPen(QColor(255, 0, 0), 0));
        p.setBrush(Qt::NoBrush);
        for (const QRect &r : std::as_const(m_frames))
            p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void PictureCanvas::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && mouseDownHandler)
        mouseDownHandler(this, int(event->position().x()), int(event->position().y()), event->modifiers());
    QWidget::mousePressEvent(event);
}
