#pragma once

#include "ListItemSupervisor.h"
#include "ItemRowModel.h"

#include <QImage>
#include <QListView>
#include <QString>
#include <QStringList>

#include <memory>

// What the item list shows its selection with. The list normally talks to the
// main window (Window1); tests give it a host of their own.
class ItemListHost {
public:
    virtual ~ItemListHost() = default;
    virtual void loadPoint(int id) = 0;
    virtual void loadChannel(const QString &code) = 0;
    virtual void loadChart(int id) = 0;
    // Draws a picture with its title on the main window's picture canvas.
    virtual void drawPicture(const QImage &picture, const QString &title) = 0;
    // Shows an empty page in the main window's page view.
    virtual void loadEmptyPage() = 0;
    // The notes icon: enable or disable it, set its normal picture, and show
    // one of its pictures (1: the normal one).
    virtual void setNotesIconEnabled(bool enabled) = 0;
    virtual void setNotesIcon(const QImage &icon) = 0;
    virtual void showNotesIcon(int state) = 0;
};

// The main window's item list: the three top folders "Points", "Protocols"
// and "Charts", and below them, while they are open, the channel groups with
// their points, the charts, and the protocols with their groups of points.
//
// Rows are addressed by their flat index. A folder's rows are built from the
// item tree LIS and the search term each time the folder opens, and taken away
// when it closes. Cells: 0 the text shown, 1 the key, 2 the row kind, 3 extra
// data; the tag "folder" marks the top folders, channel rows and protocol
// rows.
//
// Opening and closing folders and changing the selection run the same
// handling whether the user or the program does it.
class CustomListBox : public QListView {
    Q_OBJECT
public:
    explicit CustomListBox(QWidget *parent = nullptr);
    ~CustomListBox() override;

    // The item tree. Made when the list is created (from App's DBUtils); the
    // main window replaces it after the notes editor closes. Rows already
    // listed stay; folders opened later are filled from the new tree.
    std::unique_ptr<ListItemSupervisor> LIS;

    // Where selections are shown; the main window unless set otherwise. The
    // list does not own the host.
    void setHost(ItemListHost *host);

    ItemRowModel *rowModel() const { return m_model; }

    // Rows.
    int ListCount() const { return m_model->ListCount(); }
    int LastIndex() const { return m_model->LastIndex(); }
    QString cell(int row, int column) const { return m_model->cell(row, column); }
    // What the row is, as the model's KindRole holds it.
    RowKind rowKind(int row) const;
    QString RowTag(int row) const { return m_model->RowTag(row); }
    void setRowTag(int row, const QString &tag) { m_model->setRowTag(row, tag); }
    void AddFolder(RowKind kind, const QString &text, const QString &key = QString(),
                   const QString &extra = QString()) {
        m_model->AddFolder(kind, text, key, extra);
    }
    void AddRow(RowKind kind, const QString &text, const QString &key, const QString &extra = QString()) {
        m_model->AddRow(kind, text, key, extra);
    }

    // Open state of a folder row. Opening a closed folder fills it
    // (Event_ExpandRow); closing an open one takes its rows away
    // (Event_CollapseRow); when the selected row is among them, no row is
    // selected and the shown item stays on screen. Rows that are not
    // folders, rows that do not exist (-1 included) and folders already in
    // that state are left alone.
    bool Expanded(int row) const;
    void setExpanded(int row, bool expanded);

    // The selected row, -1 for none. Setting it, also to the row already
    // selected, shows the row's item (Event_Change). A value outside the rows
    // selects nothing and shows nothing new.
    int ListIndex() const { return m_model->listIndex(); }
    void setListIndex(int row);

    // Adds the three top folders.
    void PopulateMe();
    // Fills the folder row that opens with its children.
    void ExpandMyRow(int row);
    // Shows the item of the row in the main window and sets the notes icon.
    void loadItem(int row);
    // Opens (true) or closes (false) every row tagged "folder", including
    // those that appear while their parents open.
    void setAllExpanded(bool expanded);
    // Shows the item of the selected row; nothing when no row is selected.
    void LoadCurrItem();

    // The list's own events.
    void Event_Open();
    void Event_ExpandRow(int row);
    void Event_CollapseRow(int row);
    void Event_DoubleClick();
    void Event_Change();

    // True when the search term lets the text pass: an empty (or blank) term
    // lets everything pass, otherwise the text must contain it, letter case
    // ignored as in the page's highlighting.
    static bool passesFilter(const QString &text, const QString &term);
    // A key cell read as a number: the whole number at the start of the text
    // (leading blanks and a sign allowed), 0 when there is none.
    static qint32 cellNumber(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString searchTerm() const;
    // Point rows for the points that the term lets pass; protocols' points
    // are listed with no term, unfiltered.
    void addPointRows(const QList<ListItem> &points, const QString &term = QString());
    // A reload asked for by opening or closing a folder.
    void reloadAfterFolderChange();
    int rowAt(const QPoint &pos, bool *onArrow = nullptr) const;
    // A left click: on a folder's arrow it opens or closes the folder, on a
    // row it selects the row. True when it hit a row but not its arrow.
    bool leftClick(QMouseEvent *event);
    void syncCurrentIndex();

    ItemRowModel *m_model = nullptr;
    ItemRowDelegate *m_delegate = nullptr;
    ItemListHost *m_host = nullptr;
    // While setAllExpanded runs, the reloads that opening and closing folders
    // ask for are gathered and done once at the end.
    int m_batchDepth = 0;
    bool m_reloadPending = false;
    bool m_inChange = false;
    bool m_changeAgain = false;
};
