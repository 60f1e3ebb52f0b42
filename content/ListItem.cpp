/*
 * Builds the page, picture, note and search keywords of one content item from the content database
 * that AppState's DBUtils opens, and from the user's notes file in DBUtils::notes. Each public
 * method first fills a missing name or type from the item's rowid, then runs its own queries. When
 * there is no DBUtils or no matching row, the lookup finds nothing. Notes come from the notes
 * connection. When that file is in the Damaged state, they come note by note from readableNotes()
 * instead. A page is a title, the note section and the labelled row columns, highlighted for the
 * current search term and wrapped in PageHead and PageTail.
 */
#include "ListItem.h"

#include "AppState.h"
#include "DBUtils.h"
#include "PageHighlighter.h"

#include <QRegularExpression>

namespace {

// Null when there is no application object or no DBUtils. Every caller treats null as "nothing
// found" and does not fail.
DBUtils *dbUtils() {
    AppState *app = AppState::instance();
    return app ? app->myDBUtils.get() : nullptr;
}

// A query on the content database; an invalid statement when there is no
// database to ask.
SqlStatement contentQuery(const QString &sql, const QVariantList &params) {
    DBUtils *db = dbUtils();
    return db ? db->txtDBSQLSelect(sql, params) : SqlStatement();
}

// A statement that could not be prepared, or whose select() found no first row, counts as no row.
bool hasRow(const SqlStatement &q) { return q.isValid() && !q.atEnd(); }

const QString TitleOpen = QStringLiteral("<center><h2>");
const QString TitleClose = QStringLiteral("</h2></center>");
const QString LineBreak = QStringLiteral("<br>");

} // namespace

const QString ListItem::PageHead = QStringLiteral(
    "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><style "
    "type=\"text/css\">h3{margin-bottom:2px;color:#227722;}h2{margin-bottom:2px;color:#227722;}body{font-size: "
    "0.9em;}</style></head><body style=\"font-family:helvetica, sanserif\">");
const QString ListItem::PageTail = QStringLiteral("</body></html>");

const QList<std::pair<QString, QString>> ListItem::ChartPictureTable = {
    {QStringLiteral("5 Element Yang Points"), QStringLiteral("Chart_Five_Elements_Yang_Portrait")},
    {QStringLiteral("5 Element Yin Points"), QStringLiteral("Chart_Five_Elements_Yin_Portrait")},
    {QStringLiteral("The Master Plan 1"), QStringLiteral("Chart_Master_Plan_1_Portrait")},
    {QStringLiteral("The Master Plan 2"), QStringLiteral("Chart_Master_Plan_2_Portrait")},
    {QStringLiteral("8 Influential Points"), QStringLiteral("Chart_8_Influential_Points_Portrait")},
    {QStringLiteral("Windows Of The Sky"), QStringLiteral("Chart_Windows_of_the_sky_Portrait")},
    {QStringLiteral("4 Command Points"), QStringLiteral("Chart_4_Command_Points_Portrait")},
    {QStringLiteral("8 Extra Meridians"), QStringLiteral("Chart_8_Extra_Meridians_Portrait")},
    {QStringLiteral("Group Points"), QStringLiteral("Chart_Group_Points_Portrait")},
    {QStringLiteral("Back Shu"), QStringLiteral("Chart_BackShu_Portrait")},
    {QStringLiteral("Front Mu"), QStringLiteral("Chart_FrontMu_Portrait")},
};

// A linear scan in which the first match wins. For example, "back shu" matches "Back Shu" and
// yields "Chart_BackShu_Portrait".
QString ListItem::chartPictureName(const QString &chartName) {
    for (const auto &[chart, picture] : ChartPictureTable)
        if (chart.compare(chartName, Qt::CaseInsensitive) == 0)
            return picture;
    return QString();
}

bool ListItem::isChartType(const QString &type) {
    // Letter case is ignored, so the stored type "Charts" and the tree's "charts" both count.
    return type.compare(QLatin1String("Charts"), Qt::CaseInsensitive) == 0;
}

void ListItem::populateMyNameBasedOnMyID() {
    SqlStatement q = contentQuery(QStringLiteral("select point_name from PointInformation where rowid = ?"), {myID});
    if (hasRow(q))
        myName = q.text(0);
}

void ListItem::populateMyTypeBasedOnMyID() {
    SqlStatement q = contentQuery(QStringLiteral("select type from PointInformation where rowid = ?"), {myID});
    if (hasRow(q))
        ItemType = q.text(0);
}

// If several rows share the name, the first row the select yields supplies the id.
void ListItem::populateMyIDBasedOnMyName() {
    SqlStatement q = contentQuery(QStringLiteral("select rowid from PointInformation where point_name = ?"), {myName});
    if (hasRow(q))
        myID = q.integer(0);
}

// Only empty fields are looked up. A type set by the tree, such as "charts", is kept and not
// replaced by the stored one.
void ListItem::fillNameAndType() {
    if (myName.isEmpty())
        populateMyNameBasedOnMyID();
    if (ItemType.isEmpty())
        populateMyTypeBasedOnMyID();
}

QImage ListItem::GetPicture() {
    fillNameAndType();
    // A chart's picture name comes from ChartPictureTable. Every other item's picture is named
    // after the item itself.
    const QString pictureName = isChartType(ItemType) ? chartPictureName(myName) : myName;
    DBUtils *db = dbUtils();
    return db ? db->getDBImageNamed(pictureName) : QImage();
}

QString ListItem::GetNotes(bool ignoreType) { return withLineBreaks(storedNote(ignoreType)); }

QString ListItem::storedNote(bool ignoreType) {
    DBUtils *db = dbUtils();
    if (!db)
        return QString();

    // A chart's note is found by its id alone, whatever type it was stored
    // with.
    const SqlStatement chart =
        db->txtDBSQLSelect(QStringLiteral("select 1 from PointInformation where rowid = ? and type = ?"),
                           {myID, QStringLiteral("Charts")});
    // The stored row's type decides, not ItemType. A chart given "charts" by the tree still finds
    // its note by id alone.
    const bool byIdAlone = ignoreType || hasRow(chart);

    // A damaged file is read note by note: every note that can still be read
    // is found.
    const auto readable = [&] {
        // The first readable note with a matching id, and type where needed, is returned.
        for (const DBUtils::StoredNote &note : db->readableNotes())
            if (note.itemID == myID && (byIdAlone || note.itemType == ItemType))
                return note.value.trimmed();
        return QString();
    };
    // A file already known to be damaged is not queried through its connection at all.
    if (db->notes.state() == UserFile::State::Damaged)
        return readable();
    SqlConnection *notes = db->notes.forReading();
    if (!notes)
        return QString();
    SqlStatement q = byIdAlone
                         ? notes->select(QStringLiteral("select value from notes where item_id = ?"), {myID})
                         : notes->select(QStringLiteral("select value from notes where item_id = ? and item_type = ?"),
                                         {myID, ItemType});
    // A failed query is reported with readFailed(). If that report turns the state to Damaged, the
    // same call falls back to the note-by-note read; otherwise it returns empty.
    if (!q.isValid() || q.failed()) {
        db->notes.readFailed();
        return db->notes.state() == UserFile::State::Damaged ? readable() : QString();
    }
    if (q.atEnd())
        return QString();
    return q.text(0).trimmed();
}

QString ListItem::withLineBreaks(const QString &text) {
    // The pattern is static, so it is compiled once. "\r\n" comes first, so a CR LF pair becomes
    // one "<BR>" and not two.
    static const QRegularExpression lineEnding(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(lineEnding, QStringLiteral("<BR>"));
}

QString ListItem::noteSection() {
    // The note is plain text as the user typed it: on the page its "<" and
    // "&" are text, not markup, and only its line breaks become breaks.
    const QString note = storedNote(false);
    if (note.isEmpty())
        return QString();
    // Escaping must come before the line breaks are added, or the inserted tags would be escaped
    // too. For example, "a<b\nc" becomes "a&lt;b<BR>c".
    return QStringLiteral("<h3>Notes</h3>") + withLineBreaks(note.toHtmlEscaped()) + LineBreak;
}

QString ListItem::GetText() { return getTextIncludingName(true); }

QString ListItem::getTextIncludingName(bool includeName) {
    fillNameAndType();

    QString body;
    const QString title = TitleOpen + myName + TitleClose;

    // A channel overview such as "LU All" is recognised by its name before its type is checked.
    // That is why it is titled whatever includeName says.
    if (myName.contains(QLatin1String(" All"), Qt::CaseInsensitive)) {
        // A channel overview: always titled, and the description section is
        // there even when the description is empty.
        body += title;
        body += noteSection();
        SqlStatement q =
            contentQuery(QStringLiteral("select attributes from PointInformation where rowid = ?"), {myID});
        if (hasRow(q))
            body += QStringLiteral("<h3>Description:</h3>") + q.text(0) + LineBreak;
    } else if (isChartType(ItemType)) {
        // A chart's attributes are its whole page body, in HTML.
        if (includeName)
            body += title;
        body += noteSection();
        SqlStatement q =
            contentQuery(QStringLiteral("select attributes from PointInformation where rowid = ?"), {myID});
        if (hasRow(q))
            body += q.text(0);
    } else {
        if (includeName)
            body += title;
        body += noteSection();
        SqlStatement q = contentQuery(
            QStringLiteral("select type, chinese_name, english_name, location, attributes, tcmActions, indications, "
                           "secondaryIndications, needle_info, cautions from PointInformation where rowid = ?"),
            {myID});
        if (hasRow(q)) {
            static const char *const labels[] = {
                "<h3>Chinese Name:</h3>",
                "<h3>English Name:</h3>",
                "<h3>Location:</h3>",
                "<h3>Attributes:</h3>",
                "<h3>TCM Actions:</h3>",
                "<h3>Indications:</h3>",
                "<h3>Secondary Indications:</h3>",
                "<h3>Needle Information:</h3>",
                "<h3>Cautions:</h3>",
            };
            // An extra point's Chinese name stands only on the titled page.
            const bool extra = q.text(0).compare(QLatin1String("Extra"), Qt::CaseInsensitive) == 0;
            // Section i reads column i + 1, because column 0 holds the type and serves only the
            // Extra check. An empty column leaves out its label as well.
            for (int section = 0; section < 9; ++section) {
                if (section == 0 && extra && !includeName)
                    continue;
                const QString value = q.text(section + 1);
                if (!value.isEmpty())
                    body += QLatin1String(labels[section]) + value + LineBreak;
            }
        }
    }

    // Only the body is highlighted. PageHead's style markup is added afterwards, so it is never
    // altered.
    if (DBUtils *db = dbUtils(); db && !db->searchTerm.isEmpty())
        body = PageHighlighter::highlight(body, db->searchTerm);

    return PageHead + body + PageTail;
}

void ListItem::refreshKeywords() {
    SqlStatement q = contentQuery(
        QStringLiteral("select point_name, chinese_name, english_name, location, attributes, tcmActions, indications, "
                       "cautions, needle_info from PointInformation where rowid = ?"),
        {myID});
    if (!hasRow(q))
        return;
    QString text;
    // Each column is followed by a blank, so that the last word of one column does not run into
    // the first word of the next.
    for (int column = 0; column < 9; ++column) {
        text += q.text(column);
        text += u' ';
    }
    // The note is appended as GetNotes returns it, with its line endings already turned into
    // "<BR>".
    keywords = text + GetNotes(false);
}
