/*
 * Keeps the item list's rows as one flat list in which order and depth carry the tree, and draws
 * each row. Rows come in through insertRow, which puts them at the end or, while beginChildren has
 * pushed a Fill, at that folder's next child slot. Every insertion or removal shifts the stored
 * Fill positions, the selected row and the last added row, so that each keeps pointing at the same
 * row. data() turns a row into roles, and ItemRowDelegate paints only from those roles, sharing
 * arrowRect and textLeft between paint and sizeHint so that both use the same indent. Calls to
 * beginChildren and endChildren pair up and nest like brackets.
 */
#include "ItemRowModel.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

const QColor ItemRowModel::EvenRowColour(249, 249, 249);
const QColor ItemRowModel::OddRowColour(240, 240, 255);
const QColor ItemRowModel::SelectedRowColour(204, 204, 204);
const QColor ItemRowModel::FolderTextColour(68, 153, 68);
const QString ItemRowModel::FolderTag = QStringLiteral("folder");

namespace {
// The tag is compared without regard to case, so "Folder" or "FOLDER" also gets the bold green
// text.
bool isFolderTag(const QString &tag) { return tag.compare(ItemRowModel::FolderTag, Qt::CaseInsensitive) == 0; }
} // namespace

// TopFolder has no name, so its column 2 stays empty; the return after the switch covers a value
// outside the listed kinds.
QString rowKindName(RowKind kind) {
    switch (kind) {
    case RowKind::TopFolder:
        return QString();
    case RowKind::Channel:
        return QStringLiteral("Channel");
    case RowKind::Point:
        return QStringLiteral("Point");
    case RowKind::Chart:
        return QStringLiteral("Chart");
    case RowKind::Protocol:
        return QStringLiteral("Protocol");
    case RowKind::PrimaryGroup:
        return QStringLiteral("Primary");
    case RowKind::SecondaryGroup:
        return QStringLiteral("Secondary");
    case RowKind::ConditionalGroup:
        return QStringLiteral("Conditional");
    case RowKind::ConditionLabel:
        return QStringLiteral("ConditionalLabel");
    }
    return QString();
}

ItemRowModel::ItemRowModel(QObject *parent) : QAbstractListModel(parent) {}

// A flat list: only the invisible root has rows, and any valid parent reports none.
int ItemRowModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// The selection wins over the stripes. Otherwise the colour goes by the current index, e.g. row 3
// gets OddRowColour, so a row inserted above another flips that row's stripe.
QColor ItemRowModel::background(int row) const {
    if (row == m_listIndex)
        return SelectedRowColour;
    return row % 2 == 0 ? EvenRowColour : OddRowColour;
}

QVariant ItemRowModel::data(const QModelIndex &index, int role) const {
    // An index past the last row gives an empty QVariant, as an invalid one does.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int r = index.row();
    const Row &row = m_rows.at(r);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Column 2, the kind's name, has no role of its own; KindRole gives the enum instead.
        return row.cells[0];
    case KeyRole:
        return row.cells[1];
    case KindRole:
        return QVariant::fromValue(row.kind);
    case ExtraRole:
        return row.cells[3];
    case TagRole:
        return row.tag;
    case DepthRole:
        return row.depth;
    case FolderRole:
        return row.folder;
    case ExpandedRole:
        return row.expanded;
    case SelectedRole:
        return r == m_listIndex;
    case Qt::BackgroundRole:
        return QBrush(background(r));
    case Qt::ForegroundRole:
        if (isFolderTag(row.tag))
            return QBrush(FolderTextColour);
        return {};
    case Qt::FontRole:
        if (isFolderTag(row.tag)) {
            // Only the weight is set, so the list's own font supplies the rest.
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ItemRowModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only plain rows are marked as never having children; a folder keeps that possibility even
    // while it is empty.
    if (!m_rows.at(index.row()).folder)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

QString ItemRowModel::cell(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return m_rows.at(row).cells[column];
}

QString ItemRowModel::RowTag(int row) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).tag;
}

void ItemRowModel::setRowTag(int row, const QString &tag) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].tag = tag;
    emitRowChanged(row);
}

int ItemRowModel::depth(int row) const {
    if (row < 0 || row >= m_rows.size())
        return 0;
    return m_rows.at(row).depth;
}

bool ItemRowModel::isFolder(int row) const { return row >= 0 && row < m_rows.size() && m_rows.at(row).folder; }

bool ItemRowModel::isExpanded(int row) const { return row >= 0 && row < m_rows.size() && m_rows.at(row).expanded; }

// Walks down while the rows are deeper than this one; the first row at the same or a shallower
// depth ends the subtree. E.g. depths 0,1,2,1,0 starting from row 0 give 3. A row out of range is
// returned unchanged.
int ItemRowModel::lastDescendant(int row) const {
    if (row < 0 || row >= m_rows.size())
        return row;
    const int d = m_rows.at(row).depth;
    int last = row;
    while (last + 1 < m_rows.size() && m_rows.at(last + 1).depth > d)
        ++last;
    return last;
}

void ItemRowModel::insertRow(RowKind kind, bool folder, const QString &text, const QString &key, const QString &extra) {
    Row row;
    row.cells[0] = text;
    row.cells[1] = key;
    row.cells[2] = rowKindName(kind);
    row.cells[3] = extra;
    row.kind = kind;
    row.folder = folder;
    // With no open fill the row goes at the end at depth 0; with one, it goes at the innermost
    // folder's insertion point, one level deeper than that folder.
    int at = int(m_rows.size());
    if (!m_fill.isEmpty()) {
        at = m_fill.last().insertAt;
        row.depth = m_rows.at(m_fill.last().folder).depth + 1;
    } else {
        row.depth = 0;
    }
    // The model's signals bracket both the list change and the position updates, so views see the
    // rows and the indices change together.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(at, std::move(row));
    // Every place at or after the new row moves down by one: the folder being
    // filled, and the outer folders whose next child comes after it.
    for (Fill &fill : m_fill) {
        // The >= moves the filled folder's own insertAt past the row just added, so the next child
        // follows it. E.g. with the outer fill {0, 5} and the inner fill {2, 4}, inserting at 4
        // gives {0, 6} and {2, 5}.
        if (fill.insertAt >= at)
            ++fill.insertAt;
        if (fill.folder >= at)
            ++fill.folder;
    }
    // A selected row at or below the insertion point moves down with its row, so the same row
    // stays selected.
    if (m_listIndex >= at)
        ++m_listIndex;
    // The place where the row was put, which is not the end of the list while a folder is being
    // filled.
    m_lastIndex = at;
    endInsertRows();
}

void ItemRowModel::AddFolder(RowKind kind, const QString &text, const QString &key, const QString &extra) {
    insertRow(kind, true, text, key, extra);
}

void ItemRowModel::AddRow(RowKind kind, const QString &text, const QString &key, const QString &extra) {
    insertRow(kind, false, text, key, extra);
}

void ItemRowModel::beginChildren(int folderRow) {
    if (folderRow < 0 || folderRow >= m_rows.size())
        return;
    // The first child goes one past the folder's current subtree, so the children it already has
    // stay above the new ones.
    m_rows[folderRow].expanded = true;
    emitRowChanged(folderRow);
    m_fill.append({folderRow, lastDescendant(folderRow) + 1});
}

void ItemRowModel::endChildren() {
    // An endChildren with no open fill does nothing.
    if (!m_fill.isEmpty())
        m_fill.removeLast();
}

bool ItemRowModel::subtreeBeingFilled(int row) const {
    if (row < 0 || row >= m_rows.size())
        return false;
    const int last = lastDescendant(row);
    // True when an open fill's folder lies within [row, lastDescendant(row)], that is, the row
    // itself or a folder under it.
    return std::any_of(m_fill.cbegin(), m_fill.cend(),
                       [&](const Fill &fill) { return fill.folder >= row && fill.folder <= last; });
}

void ItemRowModel::removeChildren(int folderRow) {
    if (folderRow < 0 || folderRow >= m_rows.size())
        return;
    const int first = folderRow + 1;
    const int last = lastDescendant(folderRow);
    // With no children nothing is removed, but the folder is still marked closed below.
    if (last >= first) {
        const int count = last - first + 1;
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.remove(first, count);
        // A selection inside the removed block is cleared, and one below it moves up by count:
        // removing rows 3..5 (count 3) turns selection 8 into 5.
        if (m_listIndex >= first && m_listIndex <= last)
            m_listIndex = -1;
        else if (m_listIndex > last)
            m_listIndex -= count;
        // When the last added row is among those removed, the folder itself becomes the last added
        // row.
        if (m_lastIndex >= first && m_lastIndex <= last)
            m_lastIndex = folderRow;
        else if (m_lastIndex > last)
            m_lastIndex -= count;
        // Fill positions after the removed block move up by the same count, so they keep pointing
        // at the same rows.
        for (Fill &fill : m_fill) {
            if (fill.folder > last)
                fill.folder -= count;
            if (fill.insertAt > last)
                fill.insertAt -= count;
        }
        endRemoveRows();
    }
    m_rows[folderRow].expanded = false;
    emitRowChanged(folderRow);
}

void ItemRowModel::setListIndex(int row) {
    // Any row out of range, -1 included, means that no row is selected.
    if (row < 0 || row >= m_rows.size())
        row = -1;
    const int old = m_listIndex;
    m_listIndex = row;
    // Both rows are repainted because their background and SelectedRole depend on m_listIndex;
    // emitRowChanged ignores -1.
    if (old != row) {
        emitRowChanged(old);
        emitRowChanged(row);
    }
}

void ItemRowModel::emitRowChanged(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

// ---------------------------------------------------------------------------

ItemRowDelegate::ItemRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect ItemRowDelegate::arrowRect(const QRect &rowRect, int depth) {
    // The arrow's column starts 4 px in, plus 16 px per level: at depth 2 in a row at x=0 it spans
    // x 36..51.
    return QRect(rowRect.left() + 4 + depth * IndentStep, rowRect.top(), ArrowWidth, rowRect.height());
}

int ItemRowDelegate::textLeft(const QRect &rowRect, int depth) {
    // The text starts after the arrow column and a 2 px gap: depth 2 in a row at x=0 gives
    // 4+32+16+2 = 54.
    return rowRect.left() + 4 + depth * IndentStep + ArrowWidth + TextGap;
}

void ItemRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const QRect r = option.rect;
    const int depth = index.data(ItemRowModel::DepthRole).toInt();

    // Saved and restored around all of the drawing, so the view's painter gets back its own pen,
    // brush, font and hints.
    painter->save();
    painter->fillRect(r, index.data(Qt::BackgroundRole).value<QBrush>());

    if (index.data(ItemRowModel::FolderRole).toBool()) {
        // A small filled triangle: pointing right when closed, down when open.
        const QRectF a = arrowRect(r, depth);
        // s sets the triangle's size: the open one is 2s = 9 px wide and 1.2s tall, the closed one
        // 9 px tall and 1.2s wide.
        const qreal s = 4.5;
        const QPointF c = a.center();
        QPainterPath path;
        if (index.data(ItemRowModel::ExpandedRole).toBool()) {
            path.moveTo(c.x() - s, c.y() - s * 0.5);
            path.lineTo(c.x() + s, c.y() - s * 0.5);
            path.lineTo(c.x(), c.y() + s * 0.7);
        } else {
            path.moveTo(c.x() - s * 0.5, c.y() - s);
            path.lineTo(c.x() + s * 0.7, c.y());
            path.lineTo(c.x() - s * 0.5, c.y() + s);
        }
        path.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(96, 96, 96));
        painter->drawPath(path);
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    QFont font = option.font;
    const QVariant fontData = index.data(Qt::FontRole);
    if (fontData.isValid())
        font = qvariant_cast<QFont>(fontData).resolve(option.font);
    const QVariant fore = index.data(Qt::ForegroundRole);
    const QColor textColour = fore.isValid() ? fore.value<QBrush>().color() : option.palette.color(QPalette::Text);

    const int left = textLeft(r, depth);
    // The text runs to 2 px short of the row's right edge, never narrower than zero, and
    // elidedText cuts it to that width.
    const QRect textRect(left, r.top(), std::max(0, r.right() - left - 2), r.height());
    painter->setFont(font);
    painter->setPen(textColour);
    const QString text =
        QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const QFontMetrics fm(option.font);
    const int depth = index.data(ItemRowModel::DepthRole).toInt();
    // An empty QRect has left 0, so this is indent, arrow, gap, text and 4 px: depth 1 with 100 px
    // of text gives 4+16+16+2+100+4 = 142.
    const int width = textLeft(QRect(), depth) + fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4;
    return QSize(width, fm.height() + 6);
}
