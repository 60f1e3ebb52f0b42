/*
 * A label that shows a pointing hand while the mouse is inside it, goes back to the arrow when the
 * mouse leaves, and turns a left-button press into the mouseDown signal.
 */
#include "mousyText.h"

#include <QMouseEvent>

mousyText::mousyText(QWidget *parent) : QLabel(parent) {}

void mousyText::Event_MouseEnter() { setCursor(Qt::PointingHandCursor); }

void mousyText::Event_MouseExit() { setCursor(Qt::ArrowCursor); }

void mousyText::enterEvent(QEnterEvent *event) {
    QLabel::enterEvent(event);
    Event_MouseEnter();
}

void mousyText::leaveEvent(QEvent *event) {
    QLabel::leaveEvent(event);
    Event_MouseExit();
}

void mousyText::mousePressEvent(QMouseEvent *event) {
    // Only the primary button follows the link, as links do elsewhere.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit mouseDown();
        return;
    }
    // Other buttons get the label's normal press handling.
    QLabel::mousePressEvent(event);
}
