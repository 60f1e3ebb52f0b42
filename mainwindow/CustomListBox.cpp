/*
 * Shows the content tree as a flat list of rows. PopulateMe adds the three top folders; opening a
 * folder inserts its children right below it, taken from the ListItemSupervisor built from the
 * database, and closing it removes them. The list keeps its own selected row in the model and
 * reports loads to an ItemListHost, by default one that forwards to the main window. Selecting a
 * row runs Event_Change, then LoadCurrItem and loadItem, which tell the host what to load and set
 * the notes icon. Opening a folder runs ExpandMyRow between the model's beginChildren and
 * endChildren, and setAllExpanded defers reloads to a single one at its end.
 */
#include "CustomListBox.h"

#include "AppState.h"
#include "ProjectPictures.h"
#include "DBUtils.h"
#include "Window1.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {

// Texts of the three top folder rows; ExpandMyRow and loadItem recognise rows by comparing column
// 0 with them.
const QString Points = QStringLiteral("Points");
const QString Protocols = QStringLiteral("Protocols");
const QString Charts = QStringLiteral("Charts");

// Texts of rows and names compare without regard to letter case.
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void log(const QString &text) {
    if (AppState *app = AppState::instance())
        app->debugLog(text);
}

// The main window as the list's host. Everything is looked up when it is
// needed, so the list works before and after the window exists.
class MainWindowHost final : public ItemListHost {
public:
    // Each call looks the window up anew and does nothing when there is none, so the host needs no
    // setup and works whether or not the window exists.
    void loadPoint(int id) override {
        if (Window1 *w = Window1::existingInstance())
            w->loadPoint(id);
    }
    void loadChannel(const QString &code) override {
        if (Window1 *w = Window1::existingInstance())
            w->loadChannel(code);
    }
    void loadChart(int id) override {
        if (Window1 *w = Window1::existingInstance())
            w->loadChart(id);
    }
    // Drawing also needs the window's canvas; the three flags are passed through unchanged.
    void drawPicture(const QImage &picture, const QString &title) override {
        if (Window1 *w = Window1::existingInstance(); w && w->canvas())
            w->DrawPictureToGraphics(picture, title, w->canvas(), true, true, false);
    }
    void loadEmptyPage() override {
        if (Window1 *w = Window1::existingInstance(); w && w->pageView())
            loadHTMLPage(w->pageView(), QString());
    }
    void setNotesIconEnabled(bool enabled) override {
        if (myIconCanvas *icon = notesIcon())
            icon->setEnabled(enabled);
    }
    void setNotesIcon(const QImage &image) override {
        if (myIconCanvas *icon = notesIcon())
            icon->icon = image;
    }
    void showNotesIcon(int state) override {
        if (myIconCanvas *icon = notesIcon())
            icon->showIcon(state);
    }

private:
    // Null when the window is not there, which makes the three icon calls do nothing.
    static myIconCanvas *notesIcon() {
        Window1 *w = Window1::existingInstance();
        return w ? w->notesIcon() : nullptr;
    }
};

// One host shared by every list; setHost with null returns a list to it.
MainWindowHost &mainWindowHost() {
    static MainWindowHost host;
    return host;
}

// Sets a flag for the lifetime of a scope, also when the scope is left by an
// exception.
class ScopedCount {
public:
    // A counter rather than a flag, so nested batches keep it above zero until the outermost one
    // ends.
    explicit ScopedCount(int &count) : m_count(count) { ++m_count; }
    ~ScopedCount() { --m_count; }

private:
    int &m_count;
};

} // namespace

// Event_Open runs last; without program state or a database LIS stays null and no folder ever gets
// children.
CustomListBox::CustomListBox(QWidget *parent) : QListView(parent) {
    m_model = new ItemRowModel(this);
    m_delegate = new ItemRowDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_host = &mainWindowHost();

    // The list keeps its own selection (ListIndex) and paints it; the view's
    // current index only follows it, for scrolling and page keys.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // All rows are the same height, so the view need not measure each one.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);

    QFont listFont(QStringLiteral("Helvetica"));
    listFont.setPointSize(14);
    setFont(listFont);

    Event_Open();
}

CustomListBox::~CustomListBox() = default;

// Null restores the main-window host, so m_host is never null.
void CustomListBox::setHost(ItemListHost *host) { m_host = host ? host : &mainWindowHost(); }

RowKind CustomListBox::rowKind(int row) const {
    return m_model->index(row).data(ItemRowModel::KindRole).value<RowKind>();
}

QString CustomListBox::searchTerm() const {
    AppState *app = AppState::instance();
    if (!app || !app->myDBUtils)
        return {};
    return app->myDBUtils->searchTerm;
}

// Example: the term "lu" passes "Lung"; a term of only spaces passes everything.
bool CustomListBox::passesFilter(const QString &text, const QString &term) {
    if (term.trimmed().isEmpty())
        return true;
    return text.contains(term, Qt::CaseInsensitive);
}

// Parses like atoi but clamps: " -42abc" gives -42, "abc" gives 0, and "99999999999" stops at the
// first digit beyond the qint32 range, giving the maximum (the minimum if negative).
qint32 CustomListBox::cellNumber(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
        value = value * 10 + (text.at(i).unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return negative ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max();
        ++i;
    }
    return qint32(negative ? -value : value);
}

// --- events ----------------------------------------------------------------

void CustomListBox::Event_Open() {
    log(QStringLiteral("Listbox Open Called"));
    AppState *app = AppState::instance();
    if (app && app->myDBUtils)
        LIS = std::make_unique<ListItemSupervisor>(*app->myDBUtils);
}

void CustomListBox::Event_ExpandRow(int row) {
    log(QStringLiteral("Expand Row called"));
    // Only a channel row reloads the shown item after it opens; other folders leave it as it is.
    ExpandMyRow(row);
    if (rowKind(row) == RowKind::Channel)
        reloadAfterFolderChange();
}

void CustomListBox::Event_CollapseRow(int row) {
    Q_UNUSED(row);
    log(QStringLiteral("Collapse Row"));
    // Closing any folder reloads the selected row's item, deferred while a batch runs.
    reloadAfterFolderChange();
}

void CustomListBox::Event_DoubleClick() {
    log(QStringLiteral("Double Click on listbox fired"));
    const int row = ListIndex();
    if (row < 0)
        return;
    // Toggles the selected row; setExpanded ignores rows that are not folders.
    setExpanded(row, !Expanded(row));
}

void CustomListBox::Event_Change() {
    log(QStringLiteral("listbox change fired."));
    LoadCurrItem();
}

void CustomListBox::reloadAfterFolderChange() {
    // Within setAllExpanded only a flag is set, and that method reloads once at the end.
    if (m_batchDepth > 0) {
        m_reloadPending = true;
        return;
    }
    LoadCurrItem();
}

// --- open state and selection ---------------------------------------------

bool CustomListBox::Expanded(int row) const { return m_model->isExpanded(row); }

void CustomListBox::setExpanded(int row, bool expanded) {
    // Rows that are not folders, and a state already reached, change nothing.
    if (!m_model->isFolder(row) || m_model->isExpanded(row) == expanded)
        return;
    if (expanded) {
        m_model->beginChildren(row);
        // The guard ends the fill even when Event_ExpandRow throws, so the model is never left
        // with a fill begun; nested fills from group folders opened inside it end first.
        struct EndFill {
            ItemRowModel *model;
            ~EndFill() { model->endChildren(); }
        } endFill{m_model};
        Event_ExpandRow(row);
    } else {
        // A folder whose rows are being built cannot close until they are
        // complete.
        if (m_model->subtreeBeingFilled(row))
            return;
        // The shown item stays on screen when its row goes away with the
        // folder; the folder is not shown in its place. With no row
        // selected there is no note to edit.
        const bool selectionGoes = ListIndex() > row && ListIndex() <= m_model->lastDescendant(row);
        // Example for selectionGoes: a folder at row 2 whose descendants end at row 7 takes the
        // selection with it when ListIndex is 3 to 7, but not when row 2 itself is selected.
        m_model->removeChildren(row);
        // Brings the view's current index back to ListIndex after the rows are gone.
        syncCurrentIndex();
        if (selectionGoes) {
            m_host->setNotesIconEnabled(false);
            m_host->setNotesIcon(notes_icon_grey());
            m_host->showNotesIcon(1);
        }
        Event_CollapseRow(row);
    }
}

// The row is selected and scrolled to before its item loads. Example: when loading row 3 calls
// setListIndex(5), the inner call only sets m_changeAgain; the outer loop then loads once more,
// now row 5. The Reset guard clears m_inChange even if a load throws.
void CustomListBox::setListIndex(int row) {
    m_model->setListIndex(row);
    syncCurrentIndex();
    if (ListIndex() >= 0)
        scrollTo(m_model->index(ListIndex()));
    // A selection made while the previous one is being shown is shown when
    // that has finished, once.
    if (m_inChange) {
        m_changeAgain = true;
        return;
    }
    m_inChange = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_inChange};
    do {
        m_changeAgain = false;
        Event_Change();
    } while (m_changeAgain);
}

void CustomListBox::syncCurrentIndex() {
    // NoUpdate moves only the current index, so the view's own selection stays empty.
    const QModelIndex wanted = ListIndex() >= 0 ? m_model->index(ListIndex()) : QModelIndex();
    if (selectionModel() && selectionModel()->currentIndex() != wanted)
        selectionModel()->setCurrentIndex(wanted, QItemSelectionModel::NoUpdate);
}

// --- the list's methods -----------------------------------------------------

void CustomListBox::PopulateMe() {
    log(QStringLiteral("Listbox populateMe called"));
    // Each top folder gets the folder tag, which setAllExpanded uses to find folders.
    for (const QString &name : {Points, Protocols, Charts}) {
        AddFolder(RowKind::TopFolder, name);
        setRowTag(LastIndex(), ItemRowModel::FolderTag);
    }
}

void CustomListBox::LoadCurrItem() {
    log(QStringLiteral("Loading curr item: ") + QString::number(ListIndex()));
    // With no row selected (-1) nothing loads.
    if (ListIndex() > -1)
        loadItem(ListIndex());
}

void CustomListBox::loadItem(int row) {
    if (row < 0 || row >= ListCount())
        return;
    // Column 1 holds the row's key; for points and charts cellNumber reads it as the item's ID.
    const QString key = cell(row, 1);

    ItemListHost &host = *m_host;
    // The icon is greyed first, so rows that show nothing leave it disabled; only points, channels
    // and charts enable it.
    host.setNotesIconEnabled(false);
    host.setNotesIcon(notes_icon_grey());

    switch (rowKind(row)) {
    case RowKind::Point:
        host.loadPoint(cellNumber(key));
        host.setNotesIconEnabled(true);
        host.setNotesIcon(notes_icon());
        break;
    case RowKind::Channel:
        host.loadChannel(key);
        host.setNotesIconEnabled(true);
        host.setNotesIcon(notes_icon());
        break;
    case RowKind::Chart:
        host.setNotesIconEnabled(true);
        host.setNotesIcon(notes_icon());
        host.loadChart(cellNumber(key));
        break;
    case RowKind::TopFolder:
        // Of the top folders only "Points" shows something: the instructions.
        if (same(cell(row, 0), Points)) {
            // The instructions picture comes from the database by name and becomes the current
            // picture with an empty type and title; without a database it is a null image.
            if (AppState *app = AppState::instance()) {
                app->currItemType.clear();
                app->currPicture =
                    app->myDBUtils ? app->myDBUtils->getDBImageNamed(QStringLiteral("InstructionsScreen")) : QImage();
                app->currTitle.clear();
                host.drawPicture(app->currPicture, app->currTitle);
            }
            host.loadEmptyPage();
        }
        break;
    case RowKind::Protocol:
    case RowKind::PrimaryGroup:
    case RowKind::SecondaryGroup:
    case RowKind::ConditionalGroup:
    case RowKind::ConditionLabel:
        // Protocols and their group and condition folders show nothing new.
        break;
    }

    host.showNotesIcon(1);
}

void CustomListBox::setAllExpanded(bool expanded) {
    log(QStringLiteral("set all expanded called"));
    {
        // The inner scope ends the batch before the check, so only the outermost call, with the
        // count back at zero, reloads once.
        ScopedCount batch(m_batchDepth);
        // The count is read on every pass: opening a folder inserts its rows
        // right after it, so they are visited next; closing one takes its
        // rows away, so the walk goes on with its next sibling.
        for (int i = 0; i <= ListCount() - 1; ++i) {
            if (same(RowTag(i), ItemRowModel::FolderTag))
                setExpanded(i, expanded);
        }
    }
    if (m_batchDepth == 0 && m_reloadPending) {
        m_reloadPending = false;
        LoadCurrItem();
    }
}

void CustomListBox::addPointRows(const QList<ListItem> &points, const QString &term) {
    // Only points whose keywords pass the term are added, with their ID as the key and their
    // ItemType.
    for (const ListItem &item : points)
        if (passesFilter(item.keywords, term))
            AddRow(RowKind::Point, item.myName, QString::number(item.myID), item.ItemType);
}

void CustomListBox::ExpandMyRow(int row) {
    log(QStringLiteral("Expanding Row: ") + QString::number(row));
    // Without a tree there is nothing to add, but the caller still ends the fill it began.
    if (row < 0 || row >= ListCount() || !LIS)
        return;
    const ListItemSupervisor &tree = *LIS;
    const QString term = searchTerm();

    // The three top folders' children go to any row with that text, whatever
    // its kind (a condition label called "Points" too); the row's kind then
    // adds its own children after them.
    if (same(cell(row, 0), Points)) {
        for (const PointsLIWrapper &group : tree.Points) {
            // Without a term every group is listed, one without points too.
            const bool shown = term.trimmed().isEmpty() ||
                               std::any_of(group.listItems.cbegin(), group.listItems.cend(),
                                           [&](const ListItem &item) { return passesFilter(item.keywords, term); });
            if (!shown)
                continue;
            AddFolder(RowKind::Channel, group.channelName, group.channelName, QString::number(group.rowID));
            setRowTag(LastIndex(), ItemRowModel::FolderTag);
        }
    }
    if (same(cell(row, 0), Charts)) {
        for (const ListItem &chart : tree.charts)
            if (passesFilter(chart.keywords, term))
                AddRow(RowKind::Chart, chart.myName, QString::number(chart.myID));
    }
    // Protocols are filtered by name, not by keywords.
    if (same(cell(row, 0), Protocols)) {
        for (const ProtocolListItem &protocol : tree.protocols.listItems) {
            if (!passesFilter(protocol.protocolName, term))
                continue;
            AddFolder(RowKind::Protocol, protocol.protocolName, QString::number(protocol.protocolID));
            setRowTag(LastIndex(), ItemRowModel::FolderTag);
        }
    }
    // Group and condition rows carry their protocol's ID in column 1, copied from the protocol
    // row, so this finds the protocols they belong to.
    auto forProtocolsWithKey = [&](const QString &key, auto &&action) {
        for (const ProtocolListItem &protocol : tree.protocols.listItems)
            if (QString::number(protocol.protocolID) == key)
                action(protocol);
    };
    const QString key = cell(row, 1);
    switch (rowKind(row)) {
    case RowKind::Channel: {
        const QString code = cell(row, 0);
        for (const PointsLIWrapper &group : tree.Points) {
            if (!same(group.channelName, code))
                continue;
            addPointRows(group.listItems, term);
            // Only the first channel with that name is listed.
            break;
        }
        break;
    }
    case RowKind::Protocol: {
        const QString name = cell(row, 0);
        // Matched by name; opening each group folder here calls back into ExpandMyRow for it
        // before the next group is added.
        for (const ProtocolListItem &protocol : tree.protocols.listItems) {
            if (!same(protocol.protocolName, name))
                continue;
            // Each group folder opens at once, so its rows lie under it
            // before the next folder is added.
            auto addGroup = [&](RowKind kind, const QString &text) {
                AddFolder(kind, text, key);
                setExpanded(LastIndex(), true);
            };
            if (!protocol.primaryPoints.isEmpty())
                addGroup(RowKind::PrimaryGroup, QStringLiteral("Primary Points"));
            if (!protocol.secondaryPoints.isEmpty())
                addGroup(RowKind::SecondaryGroup, QStringLiteral("Secondary Points"));
            if (protocol.conditionalPoints.count() > 0)
                addGroup(RowKind::ConditionalGroup, QStringLiteral("Conditional Points"));
        }
        break;
    }
    case RowKind::PrimaryGroup:
        forProtocolsWithKey(key, [&](const ProtocolListItem &p) { addPointRows(p.primaryPoints); });
        break;
    case RowKind::SecondaryGroup:
        forProtocolsWithKey(key, [&](const ProtocolListItem &p) { addPointRows(p.secondaryPoints); });
        break;
    case RowKind::ConditionalGroup:
        forProtocolsWithKey(key, [&](const ProtocolListItem &p) {
            for (const QString &label : p.conditionalPoints.keys()) {
                // Each condition label opens at once as well, so its points come right after it.
                AddFolder(RowKind::ConditionLabel, label, key);
                setExpanded(LastIndex(), true);
            }
        });
        break;
    case RowKind::ConditionLabel: {
        const QString label = cell(row, 0);
        // A label that the protocol lacks gives an empty list and no rows.
        forProtocolsWithKey(key, [&](const ProtocolListItem &p) { addPointRows(p.conditionalPoints.value(label)); });
        break;
    }
    case RowKind::TopFolder:
        // Filled by their texts above.
    case RowKind::Point:
    case RowKind::Chart:
        // Plain rows never open.
        break;
    }
}

// --- mouse and keys ---------------------------------------------------------

int CustomListBox::rowAt(const QPoint &pos, bool *onArrow) const {
    // onArrow is true only for a folder row hit inside the arrow area that the delegate places by
    // the row's depth.
    if (onArrow)
        *onArrow = false;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return -1;
    const int row = index.row();
    if (onArrow && m_model->isFolder(row))
        *onArrow = ItemRowDelegate::arrowRect(visualRect(index), m_model->depth(row)).contains(pos);
    return row;
}

// True only for a left click on a row's body. A click on the arrow toggles the folder and returns
// false; clicking the row already selected does not load it again.
bool CustomListBox::leftClick(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return false;
    bool onArrow = false;
    const int row = rowAt(event->position().toPoint(), &onArrow);
    // A click below the last row keeps the selection.
    if (row < 0)
        return false;
    if (onArrow) {
        setExpanded(row, !Expanded(row));
        return false;
    }
    if (row != ListIndex())
        setListIndex(row);
    return true;
}

void CustomListBox::mousePressEvent(QMouseEvent *event) {
    // The event is accepted and QListView's own press handling is skipped, so the view never
    // selects or starts a drag by itself.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    event->accept();
    leftClick(event);
}

void CustomListBox::mouseDoubleClickEvent(QMouseEvent *event) {
    // Example: a double click on a row's body selects it if needed, then toggles its folder; on an
    // arrow it only toggles once more.
    event->accept();
    // The second click on an arrow is a click on the arrow again.
    if (leftClick(event))
        Event_DoubleClick();
}

void CustomListBox::mouseMoveEvent(QMouseEvent *event) {
    // Dragging neither selects nor moves rows.
    event->accept();
}

void CustomListBox::keyPressEvent(QKeyEvent *event) {
    const int row = ListIndex();
    switch (event->key()) {
    // With nothing selected (-1), Down selects row 0 and Up does nothing.
    case Qt::Key_Down:
        if (row < ListCount() - 1)
            setListIndex(row + 1);
        break;
    case Qt::Key_Up:
        if (row > 0)
            setListIndex(row - 1);
        break;
    case Qt::Key_Left:
        // Left and Right act on folders only; setExpanded ignores other rows.
        if (row >= 0 && Expanded(row))
            setExpanded(row, false);
        break;
    case Qt::Key_Right:
        if (row >= 0 && !Expanded(row))
            setExpanded(row, true);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (ListCount() == 0)
            break;
        const CursorAction action = event->key() == Qt::Key_Home     ? MoveHome
                                    : event->key() == Qt::Key_End    ? MoveEnd
                                    : event->key() == Qt::Key_PageUp ? MovePageUp
                                                                     : MovePageDown;
        // moveCursor starts from the view's current index, which syncCurrentIndex keeps at
        // ListIndex.
        const QModelIndex target = moveCursor(action, event->modifiers());
        if (target.isValid() && target.row() != row)
            setListIndex(target.row());
        break;
    }
    default:
        // Other keys are ignored so that they reach the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}
