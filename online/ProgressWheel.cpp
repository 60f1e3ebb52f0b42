/*
 * Draws eight fading spokes around the widget's centre. A 100 ms timer runs only between showEvent
 * and hideEvent; each tick advances m_step and asks for a repaint, so the darkest spoke steps
 * round.
 */
#include "ProgressWheel.h"

#include <QPainter>

namespace {
constexpr int Spokes = 8;
}

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent) {
    m_turn.setInterval(100);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % Spokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setWidthF(qMax<qreal>(1.5, side / 8.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < Spokes; ++i) {
        // The spoke at the current step is darkest; the others fade behind it.
        const int age = (m_step - i + Spokes) % Spokes;
        QColor colour = pen.color();
        colour.setAlphaF(float(1.0 - age / qreal(Spokes)));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / Spokes);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.44));
        painter.restore();
    }
}

void ProgressWheel::showEvent(QShowEvent *event) {
    m_turn.start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent *event) {
    m_turn.stop();
    QWidget::hideEvent(event);
}
