#include "myIconCanvas.h"

#include <QMouseEvent>
#include <QPainter>

myIconCanvas::myIconCanvas(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void myIconCanvas::showIcon(int iconState) {
    switch (iconState) {
    case 2:
        currImage = overIcon;
        break;
    case 3:
        currImage = onIcon;
        break;
    case 4:
        currImage = disabledIcon;
        break;
    default:
        currImage = icon;
        break;
    }
    refresh(true);
}

void myIconCanvas::refresh(bool eraseFirst) {
    Q_UNUSED(eraseFirst) // every paint erases the whole button first
    update();
}

void myIconCanvas::draw(QPainter &g, int width, int height) {
    // On screen the window's own background already lies under the button;
    // into a picture the area is cleared first.
    if (g.device() && g.device()->devType() == QInternal::Image) {
        g.save();
        g.setCompositionMode(QPainter::CompositionMode_Clear);
        g.fillRect(QRect(0, 0, width, height), Qt::transparent);
        g.restore();
    }

    // The host is asked on every paint, so that a moved button shows the
    // slice of the background that now lies behind it.
    if (parentWindowInterface) {
        bgImageTopOffset = parentWindowInterface->getBGTopOffset(y());
        bgImageHeight = parentWindowInterface->getBGHeight();
    }
    if (!bgImage.isNull()) {
        if (bgImageHeight > 0 && width > 0)
            g.drawImage(QRect(0, bgImageTopOffset, width, bgImageHeight), bgImage, bgImage.rect());
    } else {
        g.fillRect(QRect(0, 0, width, height), bgColor);
    }
    if (!currImage.isNull())
        g.drawImage(QPoint(0, 0), currImage);
}

void myIconCanvas::paintEvent(QPaintEvent *) {
    QPainter g(this);
    draw(g, width(), height());
}

void myIconCanvas::enterEvent(QEnterEvent *) {
    if (!isEnabled())
        return;
    if (!lockIcon)
        showIcon(2);
    setCursor(Qt::PointingHandCursor);
}

void myIconCanvas::leaveEvent(QEvent *) {
    if (!isEnabled())
        return;
    if (!lockIcon)
        showIcon(1);
    setCursor(Qt::ArrowCursor);
}

bool myIconCanvas::event(QEvent *event) {
    // A window opened by the button (a dialog, the quiz windows) takes the
    // pointer without the button always hearing that it left: once its
    // window is no longer the active one, the button drops its hover picture.
    if (event->type() == QEvent::WindowDeactivate && isEnabled() && !lockIcon && !overIcon.isNull() &&
        currImage == overIcon)
        showIcon(1);
    return QWidget::event(event);
}

void myIconCanvas::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit mouseDown(qRound(event->position().x()), qRound(event->position().y()));
    QWidget::mousePressEvent(event);
}
