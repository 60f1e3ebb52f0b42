/*
 * Keeps, for each locked control, its offsets to all four edges of the last laid-out size together
 * with its own size. apply rebuilds each geometry from these values for a new size.
 */
#include "EdgeLocks.h"

void EdgeLocks::lock(QWidget *widget, Qt::Edges edges) {
    m_entries.append(Entry{widget, edges});
    capture(m_entries.last());
}

void EdgeLocks::recapture(QWidget *widget) {
    for (Entry &e : m_entries)
        if (e.widget == widget)
            capture(e);
}

void EdgeLocks::apply(QSize size) {
    if (size == m_size)
        return;
    m_size = size;
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.widget)
            continue;
        // Locked on both sides, the control stretches; locked only on the right, it moves. For
        // example, laid out at 400 wide with x 300 and width 80, right is 20; at 500 wide, x
        // becomes 400.
        int x = e.left, w = e.width;
        if ((e.edges & Qt::LeftEdge) && (e.edges & Qt::RightEdge))
            w = size.width() - e.left - e.right;
        else if (e.edges & Qt::RightEdge)
            x = size.width() - e.right - e.width;
        int y = e.top, h = e.height;
        if ((e.edges & Qt::TopEdge) && (e.edges & Qt::BottomEdge))
            h = size.height() - e.top - e.bottom;
        else if (e.edges & Qt::BottomEdge)
            y = size.height() - e.bottom - e.height;
        e.widget->setGeometry(x, y, qMax(w, 0), qMax(h, 0));
    }
}

void EdgeLocks::capture(Entry &e) const {
    const QRect g = e.widget->geometry();
    e.left = g.x();
    e.top = g.y();
    e.width = g.width();
    e.height = g.height();
    e.right = m_size.width() - g.x() - g.width();
    e.bottom = m_size.height() - g.y() - g.height();
}
