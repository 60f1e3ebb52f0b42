// Writes the content and picture databases.
#pragma once

#include "Pictures.h"
#include "Sources.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace cb {

struct StoredPicture {
    QString name;
    QByteArray bytes; // a JPEG or PNG file
};

struct ChartOutput {
    QString title;
    QString pictureName;
    int width = 0, height = 0;
    QList<TapArea> taps;
};

// The HTML page body of a chart: its introduction followed by its table.
QString chartPage(const ChartSource &chart);
// The search text of a chart: its own search words and every cell's text.
QString chartSearchText(const ChartSource &chart);

// Writes both files into temporary files next to their final names and
// renames them into place only when both are complete. On failure nothing
// in the folder changes and error says why.
bool writeDatabases(const Sources &sources, const QList<ChartOutput> &charts, const QList<StoredPicture> &pictures,
                    const QString &outputFolder, const QByteArray &key, QString &error);

} // namespace cb
