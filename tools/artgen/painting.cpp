/*
 * Loads a fixed set of font faces from known files, builds fonts that ask for them by family and
 * style, and supplies the canvas, painter and text helpers that every picture shares. loadFonts
 * must run first, and inside a running QGuiApplication. Until it has, font() asks for a family
 * that may not be registered, and the system picks a substitute. The text helpers measure with the
 * painter's current font, so the font has to be set before they are called. greyed reads and
 * writes straight (non-premultiplied) ARGB pixels, so it converts its input to that format first.
 */
#include "painting.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <array>
#include <cstdio>

namespace artgen {

namespace {

// Maps a Face to the family name, bold and italic flags that font() later requests, and to the
// file that registers that family.
struct FaceFile {
    Face face;
    const char *family; // the family name the file registers
    bool bold;
    bool italic;
    const char *fileName; // looked up in the font folders below
};

constexpr std::array<FaceFile, 6> kFaces{{
    {Face::Sans, "DejaVu Sans", false, false, "DejaVuSans.ttf"},
    {Face::SansBold, "DejaVu Sans", true, false, "DejaVuSans-Bold.ttf"},
    {Face::SansCondensedBold, "DejaVu Sans Condensed", true, false, "DejaVuSansCondensed-Bold.ttf"},
    {Face::Serif, "Liberation Serif", false, false, "LiberationSerif-Regular.ttf"},
    {Face::SerifBold, "Liberation Serif", true, false, "LiberationSerif-Bold.ttf"},
    {Face::SerifItalic, "Liberation Serif", false, true, "LiberationSerif-Italic.ttf"},
}};

const QStringList &fontFolders() {
    // The folders are searched in this order, and the first one that holds a file wins; the static
    // list is built once, on the first call.
    static const QStringList folders{
        QStringLiteral("/usr/share/fonts/truetype/dejavu"),     QStringLiteral("/usr/share/fonts/truetype/liberation2"),
        QStringLiteral("/usr/share/fonts/truetype/liberation"), QStringLiteral("/usr/share/fonts/dejavu"),
        QStringLiteral("/usr/share/fonts/liberation"),          QStringLiteral("/usr/share/fonts/TTF"),
    };
    return folders;
}

// This is a linear search over the six entries; a face with no entry falls back to the first
// entry, plain Sans.
const FaceFile &faceFile(Face face) {
    for (const FaceFile &f : kFaces) {
        if (f.face == face)
            return f;
    }
    return kFaces.front();
}

} // namespace

// Every face is tried in every folder. A file that exists but fails to register does not stop the
// search, so the next folder is tried. A missing face does not stop the loop either, so all the
// other faces still load and only the result turns false.
bool loadFonts() {
    bool all = true;
    for (const FaceFile &f : kFaces) {
        bool loaded = false;
        for (const QString &folder : fontFolders()) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(f.fileName);
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) {
                loaded = true;
                break;
            }
        }
        if (!loaded) {
            std::fprintf(stderr,
                         "artgen: warning: font file %s not found (install fonts-dejavu-core and "
                         "fonts-liberation2); the system's substitute is used instead\n",
                         f.fileName);
            all = false;
        }
    }
    return all;
}

QFont font(Face face, qreal pixelSize) {
    const FaceFile &f = faceFile(face);
    QFont result(QString::fromLatin1(f.family));
    // The size is rounded to whole pixels with a floor of 1, so 10.6 becomes 11 and 0.4 becomes 1.
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setBold(f.bold);
    result.setItalic(f.italic);
    // With hinting off, glyph outlines are not snapped to the hinting settings of the build
    // machine.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferMatch));
    result.setKerning(true);
    return result;
}

QFont fittedFont(Face face, qreal maxPixelSize, const QString &text, qreal maxWidth) {
    // Sizes are tried from round(maxPixelSize) down to 6, and the first one whose advance fits is
    // returned. A maxPixelSize of 13.6 starts at 14. If even 6 px is too wide, 6 px is returned
    // anyway and the text overflows.
    for (int px = qRound(maxPixelSize); px > 5; --px) {
        const QFont f = font(face, px);
        if (QFontMetricsF(f).horizontalAdvance(text) <= maxWidth)
            return f;
    }
    return font(face, 6);
}

QImage newCanvas(int width, int height) {
    // The canvas is premultiplied and filled transparent, so every pixel that no picture touches
    // keeps alpha 0.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void drawCentredText(QPainter &p, const QString &text, qreal cx, qreal baseline) {
    // The text is measured with the painter's current font, and the left edge is placed at cx -
    // w/2. Text 40 wide centred on 30 starts at x = 10.
    const qreal w = QFontMetricsF(p.font()).horizontalAdvance(text);
    p.drawText(QPointF(cx - w / 2.0, baseline), text);
}

void drawSpacedText(QPainter &p, const QString &text, qreal cx, qreal baseline, qreal spacing) {
    const QFontMetricsF fm(p.font());
    qreal total = 0;
    for (const QChar c : text)
        total += fm.horizontalAdvance(c);
    // The gaps come after all letters but the last. Three letters, each 8 wide, with spacing 2
    // give 24 + 4 = 28, so drawing starts at cx - 14. Letters are drawn one at a time, so no
    // kerning applies between them.
    total += spacing * (text.size() - 1);
    qreal x = cx - total / 2.0;
    for (const QChar c : text) {
        p.drawText(QPointF(x, baseline), QString(c));
        x += fm.horizontalAdvance(c) + spacing;
    }
}

QImage greyed(const QImage &image) {
    // The conversion to non-premultiplied ARGB32 gives straight colour channels, so luminance is
    // computed from true colours and the new alpha can be set freely.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0)
                continue;
            // The luminance uses 30/59/11 weights. The grey value is 110 plus half of it, so it
            // always stays between 110 and 237. Pure red (255,0,0) gives lum 76 and grey 148.
            const int lum = (qRed(px) * 30 + qGreen(px) * 59 + qBlue(px) * 11) / 100;
            // Pull towards a light grey so the disabled state reads as faded
            // rather than merely colourless.
            const int g = qBound(0, 110 + lum * 50 / 100, 255);
            // Alpha is cut to 70 %, so an opaque pixel ends at 178; pixels that were fully
            // transparent were skipped and stay that way.
            line[x] = qRgba(g, g, g, a * 70 / 100);
        }
    }
    return out;
}

QPainterPath roundedRect(const QRectF &rect, qreal radius) {
    QPainterPath path;
    // The same radius is used for x and y, in absolute units, so the corners are circular whatever
    // the rectangle's proportions.
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace artgen
