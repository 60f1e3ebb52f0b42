// Places the numbers of a picture's dots so that each reads as its own dot's.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace cb {

inline double length(QPointF v) { return std::hypot(v.x(), v.y()); }

// Finds free places for labels: each new label avoids the ones already
// placed and every dot, its own included, so that every dot stays in sight
// and no label reads as a neighbour's. A label that finds no free place is put where it
// overlaps, and the overlap is recorded.
class LabelPlacer {
public:
    explicit LabelPlacer(QRectF bounds) : m_bounds(bounds) {}
    // A dot of the given radius; `name` is the label that belongs to it
    // (empty: a dot numbered elsewhere), for the record of overlaps.
    void takeDot(QPointF centre, double radius, const QString &name) { m_dots << Dot{centre, radius, name}; }
    // The place of the label `name` of the dot at `anchor`: `distance` away
    // from it in the first free one of the directions, or farther.
    QRectF place(QPointF anchor, QSizeF size, const QList<QPointF> &directions, double distance, const QString &name) {
        QRectF fallback;
        for (double d : {distance, distance * 1.7, distance * 2.6, distance * 3.6, distance * 5}) {
            for (QPointF dir : directions) {
                const double len = length(dir);
                if (len < 1e-9)
                    continue;
                dir /= len;
                // the box's nearest point lies `d` away from the anchor in dir
                const QPointF centre =
                    anchor + dir * d + QPointF(dir.x() * size.width() / 2, dir.y() * size.height() / 2);
                QRectF r(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
                if (fallback.isNull())
                    fallback = r;
                if (!m_bounds.contains(r))
                    continue;
                if (overlapped(r, anchor, name).isEmpty()) {
                    m_labels << std::pair{r, name};
                    return r;
                }
            }
        }
        // keep it inside the picture even when it has to overlap
        fallback.moveLeft(std::clamp(fallback.left(), m_bounds.left(), m_bounds.right() - fallback.width()));
        fallback.moveTop(std::clamp(fallback.top(), m_bounds.top(), m_bounds.bottom() - fallback.height()));
        for (const QString &other : overlapped(fallback, anchor, name))
            m_overlaps << std::pair{name, other};
        m_labels << std::pair{fallback, name};
        return fallback;
    }
    // The labels that could not be placed free: (label, what it overlaps)
    QList<std::pair<QString, QString>> overlaps() const { return m_overlaps; }

private:
    struct Dot {
        QPointF centre;
        double radius;
        QString name;
    };

    // A dot level with a label and just beside it, or right above or below
    // it, reads as the label's own.
    static constexpr double BesideGap = 7;
    static bool beside(QPointF p, const QRectF &r) {
        return (p.y() >= r.top() && p.y() <= r.bottom()) || (p.x() >= r.left() && p.x() <= r.right());
    }

    static double distance(QPointF p, const QRectF &r) {
        const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
        const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
        return std::hypot(dx, dy);
    }

    // A label reads as the number of the dot nearest to its middle: every
    // other dot stands clearly farther from the middle than its own, by a
    // quarter and by some pixels at least.
    static bool clearlyFarther(QPointF other, QPointF own, const QRectF &r) {
        const double a = length(other - r.center()), b = length(own - r.center());
        return a >= b * 1.25 && a >= b + 4;
    }

    // What a label `r` for the dot at `anchor` overlaps: another label (with
    // a small gap, so that two of them never touch), its own dot, or another
    // dot that it touches, that stands close beside it or that is not clearly
    // farther from it than its own dot.
    QStringList overlapped(const QRectF &r, QPointF anchor, const QString &own) const {
        QStringList names;
        for (const auto &[t, name] : m_labels)
            if (name != own && t.intersects(r.adjusted(-1.5, -1, 1.5, 1)))
                names << QStringLiteral("\"%1\"").arg(name);
        for (const Dot &dot : m_dots) {
            const double gap = distance(dot.centre, r);
            const QString called = dot.name.isEmpty() ? QStringLiteral("a mark numbered elsewhere")
                                                      : QStringLiteral("the dot of \"%1\"").arg(dot.name);
            if (length(dot.centre - anchor) < 0.5 && dot.name == own) {
                if (gap < dot.radius)
                    names << QStringLiteral("its own dot");
            } else if (gap < dot.radius + 1 || (beside(dot.centre, r) && gap < dot.radius + BesideGap)) {
                names << called;
            } else if (!clearlyFarther(dot.centre, anchor, r)) {
                names << QStringLiteral("%1, which stands as near to it as its own dot").arg(called);
            }
        }
        names.removeDuplicates();
        return names;
    }

    QRectF m_bounds;
    QList<std::pair<QRectF, QString>> m_labels;
    QList<Dot> m_dots;
    QList<std::pair<QString, QString>> m_overlaps;
};

} // namespace cb
