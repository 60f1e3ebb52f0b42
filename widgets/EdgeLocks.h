#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

// Locked edges: each control keeps its distance to the window edges it is
// locked to; along an edge that is not locked it keeps its size instead.
// The distances are taken from the control's geometry when it is locked (or
// recaptured), measured against the size the locks were last laid out for.
class EdgeLocks {
public:
    explicit EdgeLocks(QSize size) : m_size(size) {}

    void lock(QWidget *widget, Qt::Edges edges);

    // Takes the control's present geometry as the one to keep, after code
    // has moved it.
    void recapture(QWidget *widget);

    // The size the controls are laid out for.
    QSize size() const { return m_size; }

    // Lays every control out for a new size; nothing happens when the size
    // is the one already laid out for.
    void apply(QSize size);

private:
    struct Entry {
        QPointer<QWidget> widget;
        Qt::Edges edges;
        int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    };

    void capture(Entry &e) const;

    QList<Entry> m_entries;
    QSize m_size;
};
