// Shared drawing helpers of the artwork generator: fonts, colours and the
// small building blocks that every picture uses.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace artgen {

// The font faces the artwork uses. They are loaded from the Debian font
// packages by path so that every build draws with the same glyphs,
// whatever the fontconfig setup of the build machine prefers.
enum class Face { Sans, SansBold, SansCondensedBold, Serif, SerifBold, SerifItalic };

// Registers the font files; returns false and names the missing ones on
// stderr when a face has to fall back to whatever the system offers.
bool loadFonts();

QFont font(Face face, qreal pixelSize);

// Largest pixel size (not above maxPixelSize) at which the text fits into
// maxWidth.
QFont fittedFont(Face face, qreal maxPixelSize, const QString &text, qreal maxWidth);

// A transparent ARGB canvas of the given size.
QImage newCanvas(int width, int height);

// Antialiased painter with the settings every picture shares.
void prepare(QPainter &p);

// The colour scheme shared by icons, background and artwork.
namespace colour {
inline const QColor heading{0x22, 0x77, 0x22};   // page headings of the item view
inline const QColor ink{0x2C, 0x4A, 0x36};       // outlines of the glyphs
inline const QColor leaf{0x3A, 0x7D, 0x5C};      // main green fill
inline const QColor leafLight{0x8F, 0xC1, 0x8A}; // light green fill
inline const QColor paper{0xFF, 0xFD, 0xF4};     // paper and cards
inline const QColor cream{0xFB, 0xF8, 0xEC};
inline const QColor slate{0x3F, 0x6E, 0x9A};       // blue accents
inline const QColor coral{0xD2, 0x55, 0x3F};       // warm accent, cancel, points
inline const QColor gold{0xF2, 0xC1, 0x4E};        // pencil, highlights
inline const QColor caption{0x3C, 0x4B, 0x40};     // button captions
inline const QColor versionBlue{0x1D, 0x46, 0x92}; // version text of the splash
} // namespace colour

// Text centred horizontally on cx with its baseline at y.
void drawCentredText(QPainter &p, const QString &text, qreal cx, qreal baseline);

// Same, with extra spacing between the letters (for small capitals).
void drawSpacedText(QPainter &p, const QString &text, qreal cx, qreal baseline, qreal spacing);

// Greyed copy for a disabled button: luminance only, lightened and faded.
QImage greyed(const QImage &image);

// Rounded rectangle path with a corner radius in pixels.
QPainterPath roundedRect(const QRectF &rect, qreal radius);

} // namespace artgen
