#include "ManageQuizWindow.h"

#include "FittedText.h"
#include "MenuBar1.h"
#include "MsgBox.h"
#include "DBUtils.h"
#include "QuizHost.h"
#include "QuizData.h"
#include "QuizMenu.h"
#include "QuizWindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace {

QPointer<ManageQuizWindow> g_editor;

QFont designFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

struct ChannelPlace {
    int left;
    int top;
};

// Two columns, in the rows LU LI, ST SP, HT SI, BL KI, PC TE, GB LR, GV CV,
// with "Extra" alone below them.
const ChannelPlace ChannelPlaces[15] = {
    {27, 165}, {27, 195}, {69, 315}, {27, 345}, {69, 165}, {27, 225}, {69, 195}, {69, 225},
    {27, 255}, {27, 285}, {27, 315}, {69, 255}, {69, 285}, {69, 345}, {27, 376},
};

const QString AddHelp = QStringLiteral(
    "Add Points: To add points to the Quiz Contents, select a point in the Available Points list on the left and "
    "press the arrow button.  ");
const QString RemoveHelp = QStringLiteral(
    "Remove Points: To remove a point from the Quiz Contents list, select the point you wish to remove and press the "
    "Remove button.  ");
const QString AboutHelp = QStringLiteral(
    "Quizzes consist of a flashcard-style review of the points you choose for the Quiz Contents list. At the end of "
    "the quiz, you'll see your score and have the option to review the points you missed.");

bool hasRow(const SqlStatement &q) { return q.isValid() && !q.atEnd(); }

// The rowids of a query's first column, read to the end before anything is
// written, so that deleting rows cannot disturb the walk.
QList<qint32> readIDs(SqlStatement q, bool *ok = nullptr) {
    QList<qint32> ids;
    for (; q.isValid() && !q.atEnd(); q.next())
        ids.append(q.integer(0));
    if (ok)
        *ok = q.isValid() && !q.failed();
    return ids;
}

// Where the user stands in a list: how far it is scrolled, the row shown at
// its top, the first selected row and the points selected.
struct ListPlace {
    int scroll = 0;
    qint32 firstShownID = -1;
    int firstShownRow = -1;
    int firstSelected = -1;
    QList<qint32> selectedIDs;
};

ListPlace placeOf(StripedListWidget *list) {
    ListPlace place;
    // The rows as they are laid out now, also right after a change.
    list->doItemsLayout();
    place.scroll = list->verticalScrollBar()->value();
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    if (top.isValid()) {
        place.firstShownRow = top.row();
        place.firstShownID = list->rowID(top.row());
    }
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) {
            place.firstSelected = row;
            break;
        }
    place.selectedIDs = list->selectedRowIDs();
    return place;
}

// After the list's rows were rebuilt: the row that was shown at the top is
// at the top again or, when it went itself, the row that now stands in its
// place; the rows above it stay where they were.
void keepFirstShown(StripedListWidget *list, const ListPlace &place) {
    list->doItemsLayout();
    if (place.firstShownRow < 0 || list->count() == 0) {
        list->scrollToTop();
        return;
    }
    int top = -1;
    for (int row = 0; row < list->count() && top < 0; ++row)
        if (list->rowID(row) == place.firstShownID)
            top = row;
    if (top < 0)
        top = qMin(place.firstShownRow, list->count() - 1);
    list->scrollToItem(list->item(top), QAbstractItemView::PositionAtTop);
}

// After the lists have been rebuilt. In the list whose rows were added or
// removed, the row at the top stays, and the row that now stands where the
// first chosen row stood is selected, so that the user goes on from there;
// the other list is scrolled as before and keeps the points that were
// selected in it.
void restorePlace(StripedListWidget *list, const ListPlace &place, bool actedOn) {
    // The rows are laid out at once, so that the scroll range is there.
    list->doItemsLayout();
    if (actedOn) {
        if (place.firstSelected >= 0 && list->count() > 0) {
            QListWidgetItem *item = list->item(qMin(place.firstSelected, list->count() - 1));
            list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
        }
        // After the selection, which would scroll the row it selects into
        // full view.
        keepFirstShown(list, place);
        return;
    }
    list->verticalScrollBar()->setValue(place.scroll);
    for (int row = 0; row < list->count(); ++row)
        if (place.selectedIDs.contains(list->rowID(row)))
            list->item(row)->setSelected(true);
}

} // namespace

// ---------------------------------------------------------------------------
// The striped list

const QColor StripedListWidget::StripeColour = QColor(0xF0, 0xF0, 0xFF);

StripedListWidget::StripedListWidget(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setFont(designFont(14));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
}

qint32 StripedListWidget::rowID(int row) const {
    const QListWidgetItem *it = item(row);
    return it ? it->data(Qt::UserRole).toInt() : -1;
}

QList<qint32> StripedListWidget::selectedRowIDs() const {
    QList<qint32> ids;
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            ids.append(rowID(row));
    return ids;
}

void StripedListWidget::paintEvent(QPaintEvent *event) {
    {
        QPainter g(viewport());
        int rowHeight = count() > 0 ? sizeHintForRow(0) : 0;
        if (rowHeight <= 0)
            rowHeight = QFontMetrics(font()).height() + 2;
        // The stripes continue below the last row, in the same rhythm. How
        // far the rows are scrolled is read from the first row's place: the
        // scroll bar counts rows, not pixels, when the list scrolls by rows.
        const int offset = count() > 0 ? -visualItemRect(item(0)).top() : 0;
        const int first = offset / rowHeight;
        const int W = viewport()->width();
        for (int row = first, y = first * rowHeight - offset; y < viewport()->height(); ++row, y += rowHeight)
            if (row % 2 == 0)
                g.fillRect(QRect(0, y, W, rowHeight), StripeColour);
    }
    QListWidget::paintEvent(event);
}

// ---------------------------------------------------------------------------
// The single editor

const QStringList ManageQuizWindow::ChannelCaptions = {
    QStringLiteral("LU"), QStringLiteral("ST"), QStringLiteral("LR"), QStringLiteral("GV"), QStringLiteral("LI"),
    QStringLiteral("HT"), QStringLiteral("SP"), QStringLiteral("SI"), QStringLiteral("BL"), QStringLiteral("PC"),
    QStringLiteral("GB"), QStringLiteral("KI"), QStringLiteral("TE"), QStringLiteral("CV"), QStringLiteral("Extra"),
};

const QString ManageQuizWindow::NoPointsMessage =
    QStringLiteral("This quiz has no points to ask yet.  Add points to the Quiz Contents list, then begin the quiz.");

ManageQuizWindow *ManageQuizWindow::instance() {
    if (!g_editor)
        g_editor = new ManageQuizWindow();
    return g_editor;
}

ManageQuizWindow *ManageQuizWindow::existingInstance() { return g_editor; }

ManageQuizWindow::~ManageQuizWindow() = default;

ManageQuizWindow::ManageQuizWindow() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ManageQuizWindow"));
    setWindowTitle(QStringLiteral("Manage Your Quiz"));
    m_menuBar = new WindowMenuBar(this);
    m_content = m_menuBar->contentArea();
    setFixedSize(m_menuBar->windowSizeFor(QSize(758, 551)));
    m_menuBar->place();
    CreateControls();
}

void ManageQuizWindow::CreateControls() {
    for (int index = 0; index < 15; ++index) {
        auto *button = new QPushButton(ChannelCaptions[index], m_content);
        button->setObjectName(QStringLiteral("ChannelButtons%1").arg(index));
        button->setGeometry(ChannelPlaces[index].left, ChannelPlaces[index].top, index == 14 ? 72 : 30, 22);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, index] { ChannelButtons_Action(index); });
        ChannelButtons.append(button);
    }

    QuizNameLabel = new QLabel(QStringLiteral("Quiz Name Goes Here"), m_content);
    QuizNameLabel->setObjectName(QStringLiteral("QuizNameLabel"));
    QuizNameLabel->setGeometry(9, 6, 741, 33);
    QuizNameLabel->setFont(designFont(20, true));
    QuizNameLabel->setAlignment(Qt::AlignCenter);
    QuizNameLabel->setTextFormat(Qt::PlainText); // a quiz's name is shown as typed

    QuizNameLabel1 = new QLabel(QStringLiteral("Available Points"), m_content);
    QuizNameLabel1->setObjectName(QStringLiteral("QuizNameLabel1"));
    QuizNameLabel1->setGeometry(130, 145, 179, 20);
    QuizNameLabel1->setFont(designFont(18));
    QuizNameLabel1->setAlignment(Qt::AlignCenter);

    QuizNameLabel11 = new QLabel(QStringLiteral("Quiz Contents"), m_content);
    QuizNameLabel11->setObjectName(QStringLiteral("QuizNameLabel11"));
    QuizNameLabel11->setGeometry(417, 145, 155, 20);
    QuizNameLabel11->setFont(designFont(18));
    QuizNameLabel11->setAlignment(Qt::AlignCenter);

    availablePointsListbox = new StripedListWidget(m_content);
    availablePointsListbox->setObjectName(QStringLiteral("availablePointsListbox"));
    availablePointsListbox->setGeometry(119, 170, 200, 228);
    connect(availablePointsListbox, &QAbstractItemView::doubleClicked, this,
            [this] { availablePointsListbox_DoubleClick(); });

    usedPointsListbox = new StripedListWidget(m_content);
    usedPointsListbox->setObjectName(QStringLiteral("usedPointsListbox"));
    usedPointsListbox->setGeometry(394, 170, 200, 228);
    connect(usedPointsListbox, &QAbstractItemView::doubleClicked, this, [this] { usedPointsListbox_DoubleClick(); });

    AddToQuizButton = new QPushButton(QStringLiteral("--->"), m_content);
    AddToQuizButton->setObjectName(QStringLiteral("AddToQuizButton"));
    AddToQuizButton->setGeometry(327, 267, 59, 22);
    AddToQuizButton->setFocusPolicy(Qt::NoFocus);
    AddToQuizButton->setAutoDefault(false);
    connect(AddToQuizButton, &QPushButton::clicked, this, &ManageQuizWindow::AddToQuizButton_Action);

    RemoveItemButton = new QPushButton(QStringLiteral("Remove"), m_content);
    RemoveItemButton->setObjectName(QStringLiteral("RemoveItemButton"));
    RemoveItemButton->setGeometry(458, 400, 72, 22);
    RemoveItemButton->setFocusPolicy(Qt::NoFocus);
    RemoveItemButton->setAutoDefault(false);
    connect(RemoveItemButton, &QPushButton::clicked, this, &ManageQuizWindow::RemoveItemButton_Action);

    Label1 = new QLabel(AddHelp + QStringLiteral("\n\n") + RemoveHelp, m_content);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(99, 44, 560, 88);
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label2 = new QLabel(AboutHelp + QStringLiteral("\n"), m_content);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(606, 170, 132, 228);
    Label2->setWordWrap(true);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PushButton1 = new QPushButton(QStringLiteral("Delete Quiz"), m_content);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(20, 511, 122, 20);
    PushButton1->setAutoDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, &ManageQuizWindow::PushButton1_Action);

    PushButton2 = new QPushButton(QStringLiteral("Save And Close"), m_content);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(593, 511, 145, 20);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, &ManageQuizWindow::PushButton2_Action);

    BevelButton1 = new QPushButton(QStringLiteral("Begin Quiz"), m_content);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(265, 491, 211, 46);
    BevelButton1->setFont(designFont(20));
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    BevelButton1->setAutoDefault(false);
    connect(BevelButton1, &QPushButton::clicked, this, &ManageQuizWindow::BevelButton1_Action);

    GroupBox1 = new QGroupBox(QStringLiteral("Quiz Type"), m_content);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(178, 424, 394, 51);

    // Inside the group box; its children are placed from its own corner.
    ImagesRadio = new QRadioButton(QStringLiteral("Images"), GroupBox1);
    ImagesRadio->setObjectName(QStringLiteral("ImagesRadio"));
    ImagesRadio->setGeometry(241 - 178, 448 - 424, 100, 20);
    ImagesRadio->setChecked(true);

    DescriptionsRadio = new QRadioButton(QStringLiteral("Descriptions"), GroupBox1);
    DescriptionsRadio->setObjectName(QStringLiteral("DescriptionsRadio"));
    DescriptionsRadio->setGeometry(376 - 178, 448 - 424, 115, 20);
}

// ---------------------------------------------------------------------------
// Loading

void ManageQuizWindow::loadQuiz(const QString &name) {
    quizID = -1;
    if (SqlConnection *db = QuizData::quizDB()) {
        const SqlStatement q = db->select(QStringLiteral("select id from Quiz where name = ?"), {name});
        if (hasRow(q))
            quizID = q.integer(0);
        else if (!q.isValid())
            QuizData::readFailed(true);
    }
    loadMeridian(ChannelCaptions[0]);
    m_quizName = name;
    // A long name is cut at its end, not at both ends as a centred text
    // wider than its label would be.
    Utilities::setFittedText(QuizNameLabel, name);
}

void ManageQuizWindow::loadMeridian(const QString &channel) {
    for (QPushButton *button : std::as_const(ChannelButtons))
        button->setChecked(button->text().compare(channel, Qt::CaseInsensitive) == 0);
    meridianDesignator = channel;
    pointsUsed.clear();
    pointsAvailable.clear();

    SqlConnection *quiz = QuizData::quizDB();
    SqlConnection *content = QuizData::txtDB();
    if (quiz && content) {
        bool readOK = true;
        const QList<qint32> items =
            readIDs(quiz->select(QStringLiteral(
                                     "select qi.item_id from Quiz q, QuizItem qi where q.id = ? and q.id = qi.quiz_id "
                                     "order by qi.item_id asc"),
                                 {quizID}),
                    &readOK);
        if (!readOK)
            QuizData::readFailed();
        // An item whose point no longer exists stays stored but is not listed.
        for (const qint32 id : items) {
            const SqlStatement q =
                content->select(QStringLiteral("select rowid from PointInformation where rowid = ?"), {id});
            if (hasRow(q))
                pointsUsed.append(QString::number(q.integer(0)));
        }
    }
    if (content) {
        SqlStatement q =
            content->select(QStringLiteral("select rowid from PointInformation where type = ?"), {channel});
        for (; q.isValid() && !q.atEnd(); q.next()) {
            const QString id = QString::number(q.integer(0));
            if (!pointsUsed.contains(id))
                pointsAvailable.append(id);
        }
    }
    ReloadData();
}

void ManageQuizWindow::ReloadData() {
    availablePointsListbox->clear();
    usedPointsListbox->clear();
    SqlConnection *content = QuizData::txtDB();
    if (!content)
        return;
    auto fill = [content](StripedListWidget *list, const QStringList &ids) {
        for (const QString &id : ids) {
            const SqlStatement q = content->select(
                QStringLiteral("select point_name from PointInformation where rowid = ?"), {id.toInt()});
            if (!hasRow(q))
                continue;
            auto *row = new QListWidgetItem(q.text(0));
            row->setData(Qt::UserRole, id.toInt());
            list->addItem(row);
        }
    };
    fill(availablePointsListbox, pointsAvailable);
    fill(usedPointsListbox, pointsUsed);
    // New rows are shown from the top, not at the place where the rows
    // before them were scrolled to.
    availablePointsListbox->scrollToTop();
    usedPointsListbox->scrollToTop();
}

// ---------------------------------------------------------------------------
// Adding and removing

bool ManageQuizWindow::write(const QString &sql, const QVariantList &params) {
    SqlConnection *db = QuizData::quizDBForWriting();
    if (db && db->exec(sql, params))
        return true;
    QuizData::log(QStringLiteral("Cannot change the quiz: ") + (db ? db->lastError() : QString()));
    noteWriteFailure();
    return false;
}

void ManageQuizWindow::noteWriteFailure() {
    // The first failure of a change is the one the user hears of; what the
    // rollback after it does is no news.
    if (!m_writeFailed) {
        const UserFile *file = QuizData::quizFile();
        m_writeFailureMessage = file ? file->changeFailedMessage() : DBUtils::DatabaseErrorMessage;
    }
    m_writeFailed = true;
}

void ManageQuizWindow::reportWriteFailure() {
    const QString message = m_writeFailureMessage;
    m_writeFailureMessage.clear();
    if (!m_writeFailed)
        return;
    m_writeFailed = false;
    MsgBox(message.isEmpty() ? DBUtils::DatabaseErrorMessage : message);
}

bool ManageQuizWindow::beginChange() {
    SqlConnection *db = QuizData::quizDBForWriting();
    // IMMEDIATE waits for (and then holds) the write lock up front, so that
    // another user of the file cannot make the change fail half-way.
    if (db && db->exec(QStringLiteral("BEGIN IMMEDIATE TRANSACTION")))
        return true;
    QuizData::log(QStringLiteral("Cannot begin changing the quiz: ") + (db ? db->lastError() : QString()));
    noteWriteFailure();
    return false;
}

void ManageQuizWindow::endChange() {
    SqlConnection *db = QuizData::quizDBForWriting();
    if (!db) {
        // A read failed on the way, which ended the transaction; nothing of
        // the change is stored.
        if (!m_writeFailed)
            noteWriteFailure();
        return;
    }
    if (!m_writeFailed && db->exec(QStringLiteral("COMMIT")))
        return;
    if (!m_writeFailed) {
        QuizData::log(QStringLiteral("Cannot store the change to the quiz: ") + db->lastError());
        noteWriteFailure();
    }
    if (db->inTransaction() && !db->exec(QStringLiteral("ROLLBACK")))
        QuizData::log(QStringLiteral("Cannot undo the change to the quiz: ") + db->lastError());
}

void ManageQuizWindow::addSelectedPointsToQuiz() {
    SqlConnection *quiz = QuizData::quizDB();
    SqlConnection *content = QuizData::txtDB();
    m_writeFailed = false;
    m_writeFailureMessage.clear();
    const ListPlace available = placeOf(availablePointsListbox);
    const ListPlace used = placeOf(usedPointsListbox);
    const QList<qint32> selected = availablePointsListbox->selectedRowIDs();
    // Without a quiz there is nothing to add to: rows stored under a quiz
    // that does not exist could never be seen again.
    if (quiz && content && quizID >= 0 && !selected.isEmpty() && beginChange()) {
        for (const qint32 rowID : selected) {
            if (m_writeFailed)
                break;
            QString type, name;
            {
                const SqlStatement q = content->select(
                    QStringLiteral("select type, point_name from PointInformation where rowid = ?"), {rowID});
                if (!hasRow(q))
                    continue;
                type = q.text(0);
                name = q.text(1);
            }
            {
                // When the check cannot be made nothing is written, so that
                // a point never goes in twice.
                const SqlStatement q = quiz->select(
                    QStringLiteral("select count(*) from QuizItem where quiz_id = ? and item_id = ?"), {quizID, rowID});
                if (!hasRow(q)) {
                    m_writeFailed = true;
                    continue;
                }
                if (q.integer(0) != 0)
                    continue;
            }
            if (QuizData::isOverviewEntry(name, type))
                removeAllPointsFromChannel(type);
            if (!areAllPointsAddedForChannel(type))
                write(QStringLiteral("insert into QuizItem (quiz_id, item_id) values (?, ?)"), {quizID, rowID});
            if (areAllPointsAddedForChannel(type)) {
                // The channel is complete: its overview entry stands for it.
                // A channel without one keeps its points as they are.
                qint32 overview = -1;
                {
                    const SqlStatement q =
                        content->select(QStringLiteral("select rowid from PointInformation where point_name = ?"),
                                        {QuizData::overviewName(type)});
                    if (hasRow(q))
                        overview = q.integer(0);
                }
                if (overview >= 0) {
                    removeAllPointsFromChannel(type);
                    write(QStringLiteral("insert into QuizItem (quiz_id, item_id) values (?, ?)"), {quizID, overview});
                }
            }
        }
        endChange();
    }
    loadMeridian(meridianDesignator);
    restorePlace(availablePointsListbox, available, true);
    restorePlace(usedPointsListbox, used, false);
    reportWriteFailure();
}

void ManageQuizWindow::removeAllPointsFromChannel(const QString &channel) {
    SqlConnection *quiz = QuizData::quizDB();
    SqlConnection *content = QuizData::txtDB();
    if (!quiz || !content)
        return;
    const QList<qint32> items =
        readIDs(quiz->select(QStringLiteral("select item_id from QuizItem where quiz_id = ?"), {quizID}));
    for (const qint32 id : items) {
        const SqlStatement q =
            content->select(QStringLiteral("select type from PointInformation where rowid = ?"), {id});
        if (hasRow(q) && q.text(0).compare(channel, Qt::CaseInsensitive) == 0)
            write(QStringLiteral("delete from QuizItem where item_id = ? and quiz_id = ?"), {id, quizID});
    }
}

bool ManageQuizWindow::areAllPointsAddedForChannel(const QString &channel) {
    SqlConnection *quiz = QuizData::quizDB();
    SqlConnection *content = QuizData::txtDB();
    if (!quiz || !content)
        return false;

    SqlStatement itemsQuery = quiz->select(QStringLiteral("select item_id from QuizItem where quiz_id = ?"), {quizID});
    if (!itemsQuery.isValid())
        return false;
    const QList<qint32> items = readIDs(std::move(itemsQuery));
    for (const qint32 id : items) {
        const SqlStatement q =
            content->select(QStringLiteral("select point_name from PointInformation where rowid = ?"), {id});
        if (hasRow(q) && q.text(0).compare(QuizData::overviewName(channel), Qt::CaseInsensitive) == 0)
            return true;
    }

    SqlStatement ordinary =
        content->select(QStringLiteral("select rowid from PointInformation where type = ? and point_name != ?"),
                        {channel, QuizData::overviewName(channel)});
    // Points that cannot be read are not taken for "all there".
    if (!ordinary.isValid())
        return false;
    for (; !ordinary.atEnd(); ordinary.next()) {
        const SqlStatement q =
            quiz->select(QStringLiteral("select count(*) as count from QuizItem where quiz_id = ? and item_id = ?"),
                         {quizID, ordinary.integer(0)});
        if (!hasRow(q) || q.integer(0) == 0)
            return false;
    }
    return true;
}

void ManageQuizWindow::RemoveSelectedItems() {
    m_writeFailed = false;
    m_writeFailureMessage.clear();
    const ListPlace available = placeOf(availablePointsListbox);
    const ListPlace used = placeOf(usedPointsListbox);
    const QList<qint32> selected = usedPointsListbox->selectedRowIDs();
    if (quizID >= 0 && !selected.isEmpty() && beginChange()) {
        for (const qint32 rowID : selected) {
            if (!write(QStringLiteral("delete from QuizItem where quiz_id = ? and item_id = ?"), {quizID, rowID}))
                break;
        }
        endChange();
    }
    loadMeridian(meridianDesignator);
    restorePlace(usedPointsListbox, used, true);
    restorePlace(availablePointsListbox, available, false);
    reportWriteFailure();
}

// ---------------------------------------------------------------------------
// Handlers

void ManageQuizWindow::ChannelButtons_Action(int index) {
    if (index < 0 || index >= ChannelButtons.size())
        return;
    // The quiz's contents are the same for every channel: they stay where
    // the user scrolled them.
    const ListPlace used = placeOf(usedPointsListbox);
    loadMeridian(ChannelButtons[index]->text());
    keepFirstShown(usedPointsListbox, used);
}

void ManageQuizWindow::availablePointsListbox_DoubleClick() { addSelectedPointsToQuiz(); }

void ManageQuizWindow::usedPointsListbox_DoubleClick() { RemoveSelectedItems(); }

void ManageQuizWindow::AddToQuizButton_Action() { addSelectedPointsToQuiz(); }

void ManageQuizWindow::RemoveItemButton_Action() { RemoveSelectedItems(); }

void ManageQuizWindow::PushButton1_Action() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete Quiz"), QString(), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("DeleteQuizDialog"));
    box.setTextFormat(Qt::PlainText);
    // A long name is cut at its end as in the menu, so that the question ends
    // with its "?" inside a dialog of reasonable width.
    box.setText(QStringLiteral("Are you sure you want to delete the quiz titled: ") +
                QuizMenu::shownName(m_quizName, box.font(), this) + QStringLiteral("?"));
    box.setInformativeText(QStringLiteral("This action cannot be undone."));
    QPushButton *deleteButton = box.addButton(QStringLiteral("Delete This Quiz"), QMessageBox::AcceptRole);
    QPushButton *keepButton = box.addButton(QStringLiteral("Keep This Quiz"), QMessageBox::RejectRole);
    box.setDefaultButton(deleteButton);
    box.setEscapeButton(keepButton);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (box.clickedButton() != deleteButton)
        return;

    // The quiz shown is the one deleted, found by its id: another quiz that
    // happens to have the same name stays. The quiz's points go with it
    // through the database's trigger.
    if (quizID >= 0) {
        SqlConnection *db = QuizData::quizDBForWriting();
        if (!db || !db->exec(QStringLiteral("delete from Quiz where id = ?"), {quizID})) {
            // Nothing was deleted: the editor stays with the quiz.
            QuizData::log(QStringLiteral("Cannot delete the quiz: ") + (db ? db->lastError() : QString()));
            QuizData::reportWriteFailure();
            return;
        }
    }
    hide();
}

void ManageQuizWindow::PushButton2_Action() { hide(); }

void ManageQuizWindow::BevelButton1_Action() {
    QuizWindow *quiz = QuizWindow::instance();
    quiz->hide();
    QWidget *main = quizHostWindow();
    if (main)
        quiz->takeFrameOf(main);
    quiz->quizType = ImagesRadio->isChecked() ? QStringLiteral("images") : QStringLiteral("text");
    // The questions are read before any window changes, so that a quiz with
    // nothing to ask leaves the user where he is.
    switch (quiz->loadQuiz(quizID)) {
    case QuizWindow::LoadOutcome::Loaded:
        break;
    case QuizWindow::LoadOutcome::NothingToAsk:
        MsgBox(NoPointsMessage);
        return;
    case QuizWindow::LoadOutcome::ReadFailed:
        return; // the user has been told
    }
    if (main)
        main->hide();
    hide();
    quiz->show();
    quiz->raise();
    quiz->activateWindow();
}

// ---------------------------------------------------------------------------
// Window

qint32 ManageQuizWindow::getBGHeight() { return m_content->height(); }

qint32 ManageQuizWindow::getBGTopOffset(qint32 top) { return -top; }

void ManageQuizWindow::closeEvent(QCloseEvent *event) {
    // A close from the system does what "Save And Close" does.
    event->ignore();
    PushButton2_Action();
}
