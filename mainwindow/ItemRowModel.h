#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

// What a row of the item list is. A row's kind is fixed when the row is added;
// its name is also written to the row's column 2, where the list keeps it as
// a cell like the others. Code that acts on a row asks for the kind, never
// for the text of that cell.
enum class RowKind {
    TopFolder,        // "Points", "Protocols" or "Charts"; column 2 is empty
    Channel,          // a channel group under "Points": "Channel"
    Point,            // a point under a channel or a protocol group: "Point"
    Chart,            // a chart under "Charts": "Chart"
    Protocol,         // a protocol under "Protocols": "Protocol"
    PrimaryGroup,     // "Primary Points" under a protocol: "Primary"
    SecondaryGroup,   // "Secondary Points" under a protocol: "Secondary"
    ConditionalGroup, // "Conditional Points" under a protocol: "Conditional"
    ConditionLabel,   // one condition under "Conditional Points": "ConditionalLabel"
};

// The text of column 2 for rows of that kind.
QString rowKindName(RowKind kind);

// The rows of the main window's item list as one flat list, addressed by row
// index the way the list's code addresses them. Each row has a depth, four
// text cells (text, key, kind, extra data), a tag, and, for folders, an open
// state.
//
// The hierarchy lives in the order and depth of the rows: a folder's children
// are the rows directly below it with a greater depth. Between
// beginChildren(folder) and endChildren() every added row becomes a child of
// that folder, after the children it already has; calls nest, so a child
// folder can be filled while its parent is being filled. Outside of them rows
// are added at the end, at depth 0.
//
// The model also keeps the selected row (listIndex), so that the background
// colours and the selection move with the rows when rows are added or taken
// away above it.
class ItemRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 4;

    enum Role {
        KeyRole = Qt::UserRole + 1, // column 1
        KindRole,                   // the row's RowKind (column 2 holds its name)
        ExtraRole,                  // column 3
        TagRole,                    // the row tag
        DepthRole,                  // 0 for top rows
        FolderRole,                 // true for rows that can open
        ExpandedRole,               // true for open folders
        SelectedRole,               // true for the selected row
    };

    // Colours of the rows: alternating by index, the selected row grey, and
    // the text of tagged folders bold green.
    static const QColor EvenRowColour;     // F9F9F9
    static const QColor OddRowColour;      // F0F0FF
    static const QColor SelectedRowColour; // CCCCCC
    static const QColor FolderTextColour;  // 449944
    static const QString FolderTag;        // "folder"

    explicit ItemRowModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int ListCount() const { return int(m_rows.size()); }
    // The row added last; -1 before any row was added.
    int LastIndex() const { return m_lastIndex; }

    // A cell a row lacks, or a row that does not exist, reads as empty;
    // writing to either does nothing.
    QString cell(int row, int column) const;
    QString RowTag(int row) const;
    void setRowTag(int row, const QString &tag);
    int depth(int row) const;
    bool isFolder(int row) const;
    bool isExpanded(int row) const;
    // The index of the last row inside the folder's subtree (the row itself
    // when it has no children).
    int lastDescendant(int row) const;

    // Adds a folder row of that kind: the text in column 0, the key in
    // column 1, the kind's name in column 2 and the extra data in column 3.
    void AddFolder(RowKind kind, const QString &text, const QString &key = QString(), const QString &extra = QString());
    // Adds a plain row, with its cells laid out as a folder's.
    void AddRow(RowKind kind, const QString &text, const QString &key, const QString &extra = QString());

    // Marks the folder open and directs the rows added until the matching
    // endChildren() below it, after its existing children.
    void beginChildren(int folderRow);
    void endChildren();
    // True when the row, or a row below it in the tree, is being filled.
    bool subtreeBeingFilled(int row) const;

    // Takes away all rows below the folder in the tree and marks it closed.
    // A selected row among them goes with them: then no row is selected.
    void removeChildren(int folderRow);

    // The selected row, or -1. Setting it changes only the selection and the
    // colours; the list decides what the selection shows.
    int listIndex() const { return m_listIndex; }
    void setListIndex(int row);

private:
    // NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the implicit copy of cells[]
    struct Row {
        QString cells[ColumnCount];
        QString tag;
        RowKind kind = RowKind::TopFolder;
        int depth = 0;
        bool folder = false;
        bool expanded = false;
    };
    struct Fill {
        int folder;   // the folder being filled
        int insertAt; // where its next child goes
    };

    void insertRow(RowKind kind, bool folder, const QString &text, const QString &key, const QString &extra);
    void emitRowChanged(int row);
    QColor background(int row) const;

    QList<Row> m_rows;
    QList<Fill> m_fill;
    int m_lastIndex = -1;
    int m_listIndex = -1;
};

// Draws one row of the item list: the background colour, the indent of the
// row's depth, the disclosure arrow of a folder and the text, bold green for
// tagged folders. Everything it draws comes from the model's data; it looks
// nothing up.
class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int IndentStep = 16; // pixels per level
    static constexpr int ArrowWidth = 16; // the disclosure arrow's column
    static constexpr int TextGap = 2;

    explicit ItemRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the disclosure arrow of a row at that depth lies within the
    // row's rectangle.
    static QRect arrowRect(const QRect &rowRect, int depth);
    // Where the text of a row at that depth starts.
    static int textLeft(const QRect &rowRect, int depth);
};
