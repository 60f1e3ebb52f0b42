/*
 * Turns the checked sources, the drawn charts and the encoded pictures into two keyed database
 * files. writeDatabases makes the output folder, then writeContent and writePictures each create
 * their file under a temporary name through createWithSchema. Each fills its file inside one
 * transaction through Inserter objects, which keep the message of a failed statement, and finishes
 * with commitAndClose. Only when both files are complete are they renamed to tu.dat and hinh.dat,
 * and any failure before that removes the temporary files. chartPage and chartSearchText shape a
 * chart's texts into the point-like row that it is stored as.
 */
#include "Writer.h"
#include "Texts.h"

#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <filesystem>

namespace cb {

// The page sits in a narrow text view beside the picture, where a wide table
// would break its words letter by letter: each row becomes a short section
// headed by its first cell, with one line per named column.
QString chartPage(const ChartSource &chart) {
    QString html = chart.intro;
    for (const QStringList &row : chart.rows) {
        // An empty row has no first cell to head a section, so it adds nothing to the page.
        if (row.isEmpty())
            continue;
        html += QStringLiteral("<h3>%1</h3><p>").arg(row.at(0));
        QStringList lines;
        // Cell 0 is already the heading, so the lines start at column 1, and blank cells add no
        // line.
        for (int c = 1; c < row.size(); ++c) {
            if (row.at(c).trimmed().isEmpty())
                continue;
            // A row may be longer than the column list: a cell past it, or under an empty column
            // name, is shown bare. Columns {"Point","Use"} and row {"X","pain","more"} give
            // "<b>Use:</b> pain<br>more".
            const QString column = c < chart.columns.size() ? chart.columns.at(c) : QString();
            lines << (column.isEmpty() ? row.at(c) : QStringLiteral("<b>%1:</b> %2").arg(column, row.at(c)));
        }
        html += lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    }
    return html;
}

QString chartSearchText(const ChartSource &chart) {
    // The chart's own indications come first, even when empty; then every non-blank cell in row
    // order, all joined by single spaces.
    QStringList words{chart.indications};
    for (const QStringList &row : chart.rows)
        for (const QString &cell : row)
            if (!cell.trimmed().isEmpty())
                words << cell;
    return words.join(' ');
}

namespace {

// The statements run in order up to the nullptr that ends the list. PointInformation's eleven text
// columns are in the order that pointValues produces them.
const char *const ContentSchema[] = {
    "CREATE TABLE PointInformation (point_name TEXT NOT NULL, type TEXT NOT NULL, chinese_name TEXT NOT NULL, "
    "english_name TEXT NOT NULL, location TEXT NOT NULL, attributes TEXT NOT NULL, tcmActions TEXT NOT NULL, "
    "indications TEXT NOT NULL, secondaryIndications TEXT NOT NULL, needle_info TEXT NOT NULL, cautions TEXT NOT NULL)",
    "CREATE INDEX PointInformation_name ON PointInformation (point_name)",
    "CREATE INDEX PointInformation_type ON PointInformation (type)",
    "CREATE TABLE Cookbook (id INTEGER NOT NULL, condition TEXT NOT NULL, primaryPoints TEXT NOT NULL, "
    "secondaryPoints TEXT NOT NULL, conditionalPoints TEXT NOT NULL)",
    "CREATE TABLE Charts (name TEXT NOT NULL, original_width INTEGER NOT NULL, original_height INTEGER NOT NULL)",
    "CREATE TABLE ChartTapCoords (chart_rowid INTEGER NOT NULL, \"left\" INTEGER NOT NULL, \"top\" INTEGER NOT NULL, "
    "width INTEGER NOT NULL, height INTEGER NOT NULL, target_point_name TEXT NOT NULL)",
    nullptr,
};

const char *const PictureSchema[] = {
    "CREATE TABLE image (name TEXT NOT NULL, image BLOB NOT NULL)",
    "CREATE INDEX image_name ON image (name)",
    nullptr,
};

// Stops at the first statement that fails and leaves its message in error; the statements before
// it have already run.
bool runSchema(SqlConnection &db, const char *const *statements, QString &error) {
    for (const char *const *s = statements; *s; ++s) {
        if (!db.exec(QString::fromLatin1(*s))) {
            error = db.lastError();
            return false;
        }
    }
    return true;
}

// Creates the database file with the schema and begins the transaction that
// fills it.
bool createWithSchema(SqlConnection &db, const QString &path, const QByteArray &key, const char *const *schema,
                      QString &error) {
    if (!db.open(path, key, SqlConnection::OpenMode::Create)) {
        error = db.lastError();
        return false;
    }
    // runSchema sets error when it fails. When the schema succeeded and BEGIN failed, error is
    // still as the caller passed it, and if that is empty the connection's message is used.
    if (!runSchema(db, schema, error) || !db.exec(QStringLiteral("BEGIN"))) {
        if (error.isEmpty())
            error = db.lastError();
        return false;
    }
    return true;
}

// The inserted rows are only committed here; on a failed COMMIT the connection is left open and
// the caller's clean-up removes the file.
bool commitAndClose(SqlConnection &db, QString &error) {
    if (!db.exec(QStringLiteral("COMMIT"))) {
        error = db.lastError();
        return false;
    }
    db.close();
    return true;
}

// Runs one fixed statement with new values on each call. It holds a reference to the connection,
// so it must not outlive it, and error() returns the message of the latest failed call.
class Inserter {
public:
    Inserter(SqlConnection &db, const QString &sql) : m_db(db), m_sql(sql) {}
    bool operator()(const QVariantList &values) {
        if (!m_db.exec(m_sql, values)) {
            m_error = m_db.lastError();
            return false;
        }
        return true;
    }
    QString error() const { return m_error; }

private:
    SqlConnection &m_db;
    QString m_sql;
    QString m_error;
};

// Empty columns are stored as empty texts, never as NULL.
QVariant textValue(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// The order of these eleven values must match the column list of the PointInformation insert in
// writeContent.
QVariantList pointValues(const PointRow &row) {
    QVariantList values;
    for (const QString *s :
         {&row.pointName, &row.type, &row.chineseName, &row.englishName, &row.location, &row.attributes,
          &row.tcmActions, &row.indications, &row.secondaryIndications, &row.needleInfo, &row.cautions})
        values << textValue(*s);
    return values;
}

// Returns at the first failed insert with the transaction still open; writeDatabases then removes
// the unfinished file.
bool writeContent(const QString &path, const Sources &sources, const QList<ChartOutput> &charts, const QByteArray &key,
                  QString &error) {
    SqlConnection db;
    if (!createWithSchema(db, path, key, ContentSchema, error))
        return false;
    Inserter point(
        db,
        QStringLiteral(
            "INSERT INTO PointInformation (point_name, type, chinese_name, english_name, location, attributes, "
            "tcmActions, indications, secondaryIndications, needle_info, cautions) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    // Rowids follow the order of insertion: the charts, then every channel's
    // overview and points, then the extra points.
    for (const ChartSource &chart : sources.charts) {
        // A chart is stored as a point row of type "Charts", with its page in attributes and its
        // search words in indications. Its other texts stay null and textValue stores them as
        // empty texts.
        PointRow row;
        row.pointName = chart.title;
        row.type = QStringLiteral("Charts");
        row.attributes = chartPage(chart);
        row.indications = chartSearchText(chart);
        if (!point(pointValues(row))) {
            error = point.error();
            return false;
        }
    }
    for (const Channel &channel : sources.channels) {
        if (!point(pointValues(channel.overview))) {
            error = point.error();
            return false;
        }
        for (const PointRow &row : channel.points)
            if (!point(pointValues(row))) {
                error = point.error();
                return false;
            }
    }
    if (!point(pointValues(sources.extraOverview))) {
        error = point.error();
        return false;
    }
    for (const PointRow &row : sources.extraPoints)
        if (!point(pointValues(row))) {
            error = point.error();
            return false;
        }

    Inserter protocol(db, QStringLiteral("INSERT INTO Cookbook (id, condition, primaryPoints, secondaryPoints, "
                                         "conditionalPoints) VALUES (?,?,?,?,?)"));
    for (const Protocol &p : sources.protocols) {
        QStringList groups;
        // The protocol's own conditions, then the cautions of its points.
        for (const ConditionalGroup &g : p.conditional + protocolCautions(sources, p))
            groups << g.label + QLatin1Char('@') + g.points.join(QStringLiteral(", "));
        // conditionalPoints holds each group as label@points joined by '|'. The own group "Fever"
        // {A, B} followed by the caution group "Avoid in pregnancy" {A} gives "Fever@A, B|Avoid in
        // pregnancy@A".
        if (!protocol({p.id, textValue(p.condition), textValue(p.primary.join(QStringLiteral(", "))),
                       textValue(p.secondary.join(QStringLiteral(", "))), textValue(groups.join(QLatin1Char('|')))})) {
            error = protocol.error();
            return false;
        }
    }

    // Charts takes its rowid explicitly, so each tap row can name its chart through chart_rowid.
    Inserter chartRow(
        db, QStringLiteral("INSERT INTO Charts (rowid, name, original_width, original_height) VALUES (?,?,?,?)"));
    Inserter tap(db, QStringLiteral("INSERT INTO ChartTapCoords (chart_rowid, \"left\", \"top\", width, height, "
                                    "target_point_name) VALUES (?,?,?,?,?,?)"));
    for (int i = 0; i < charts.size(); ++i) {
        const ChartOutput &chart = charts.at(i);
        // Rowids run 1, 2, … in the order of charts, matching the chart that each tap area belongs
        // to.
        const int rowid = i + 1;
        // The main window finds a chart's areas by a name that begins with
        // the chart's title.
        if (!chartRow(
                {rowid, QStringLiteral("%1 (%2)").arg(chart.title, chart.pictureName), chart.width, chart.height})) {
            error = chartRow.error();
            return false;
        }
        for (const TapArea &area : chart.taps)
            if (!tap({rowid, area.rect.left(), area.rect.top(), area.rect.width(), area.rect.height(), area.target})) {
                error = tap.error();
                return false;
            }
    }
    return commitAndClose(db, error);
}

// Each picture's encoded bytes are stored as a blob under its name, in list order.
bool writePictures(const QString &path, const QList<StoredPicture> &pictures, const QByteArray &key, QString &error) {
    SqlConnection db;
    if (!createWithSchema(db, path, key, PictureSchema, error))
        return false;
    Inserter insert(db, QStringLiteral("INSERT INTO image (name, image) VALUES (?, ?)"));
    for (const StoredPicture &picture : pictures)
        if (!insert({picture.name, picture.bytes})) {
            error = insert.error();
            return false;
        }
    return commitAndClose(db, error);
}

} // namespace

bool writeDatabases(const Sources &sources, const QList<ChartOutput> &charts, const QList<StoredPicture> &pictures,
                    const QString &outputFolder, const QByteArray &key, QString &error) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outputFolder)) {
        error = QStringLiteral("cannot create the output folder %1").arg(outputFolder);
        return false;
    }
    const QDir out(outputFolder);
    // The process id keeps the temporary names of two builders writing into one folder apart; pid
    // 4321 gives tu.dat.4321.part and hinh.dat.4321.part.
    const QString suffix = QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    const QString content = out.filePath(QStringLiteral("tu.dat")),
                  picturesFile = out.filePath(QStringLiteral("hinh.dat"));
    const QString contentTemp = content + suffix, picturesTemp = picturesFile + suffix;
    auto cleanUp = [&] {
        QFile::remove(contentTemp);
        QFile::remove(picturesTemp);
    };
    // Removes leftovers with the same temporary names before the files are created anew.
    cleanUp();
    if (!writeContent(contentTemp, sources, charts, key, error)) {
        error = QStringLiteral("writing %1 failed: %2").arg(content, error);
        cleanUp();
        return false;
    }
    if (!writePictures(picturesTemp, pictures, key, error)) {
        error = QStringLiteral("writing %1 failed: %2").arg(picturesFile, error);
        cleanUp();
        return false;
    }
    // rename() replaces the old file in one step, so a reader sees either
    // the old or the new file, never a half-written one.
    std::error_code ec;
    // With an error_code argument, rename reports its failure through ec instead of throwing.
    std::filesystem::rename(picturesTemp.toStdString(), picturesFile.toStdString(), ec);
    if (!ec)
        std::filesystem::rename(contentTemp.toStdString(), content.toStdString(), ec);
    // After a failed rename, cleanUp removes whichever temporary file is still under its temporary
    // name.
    if (ec) {
        error = QStringLiteral("cannot move the new files into place: %1").arg(QString::fromStdString(ec.message()));
        cleanUp();
        return false;
    }
    return true;
}

} // namespace cb
