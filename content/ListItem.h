#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <utility>

class DBUtils;

// One browsable item of the reference content: a chart, a channel overview,
// a point or an extra point. It stands for one row of PointInformation and
// builds its page, picture, note and search keywords from the content and
// notes databases each time it is asked; nothing is cached.
//
// The item reaches the databases through AppState::instance()->myDBUtils. When
// there is no application object, no DBUtils or no open connection, every
// lookup simply finds nothing.
class ListItem {
public:
    // A new item: empty name and type, id -1, empty keywords.
    ListItem() = default;

    QString myName;   // the row's point_name; a channel overview is "<code> All"
    QString ItemType; // the row's type; the item tree gives its charts "charts"
    qint32 myID = -1; // the rowid of the item's PointInformation row
    bool isBold = false;
    bool isHeading = false;
    QString keywords; // what the item list's search filter looks in

    // The page with its title: getTextIncludingName(true).
    QString GetText();
    // The item's picture from the picture database; a null image when there
    // is none. Charts are found through ChartPictureTable.
    QImage GetPicture();
    // The user's note, trimmed, each line ending turned into "<BR>"; empty
    // when there is none. A chart's note is found by its id alone, as is any
    // note when ignoreType is true; otherwise id and type must both match.
    QString GetNotes(bool ignoreType);
    // The item's HTML page. Without the name, a chart or point has no title
    // header and an extra point no Chinese name; a channel overview always
    // has its title. Occurrences of DBUtils::searchTerm in the page's text
    // are highlighted.
    QString getTextIncludingName(bool includeName);

    // Each fills its field from the item's row; when no row is found the
    // field keeps its value.
    void populateMyNameBasedOnMyID();
    void populateMyTypeBasedOnMyID();
    void populateMyIDBasedOnMyName();

    // keywords = point_name, chinese_name, english_name, location,
    // attributes, tcmActions, indications, cautions, needle_info, each
    // followed by a blank, then the note. Kept as it is when the row is
    // missing.
    void refreshKeywords();

    // The fixed page head and tail around every page body.
    static const QString PageHead;
    static const QString PageTail;

    // Chart title -> picture name, tried in order, titles compared without
    // regard to letter case.
    static const QList<std::pair<QString, QString>> ChartPictureTable;
    // The picture name of a chart; empty for a title that is not in the table.
    static QString chartPictureName(const QString &chartName);

    // True when the type names a chart ("Charts", or the tree's "charts").
    static bool isChartType(const QString &type);

private:
    void fillNameAndType();
    // The stored note, trimmed, as the user typed it.
    QString storedNote(bool ignoreType);
    static QString withLineBreaks(const QString &text);
    QString noteSection();
};
