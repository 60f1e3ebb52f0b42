/*
 * Renders a chart table into an image to show beside the text, and records a tap rectangle for
 * each cell that names a known point. It also renders a fixed instructions picture of the main
 * window, with numbered badges and a matching legend. renderChart works in order: it measures each
 * column's natural and minimal widths, shares out the available width, and sizes rows from their
 * wrapped text. It then paints the title, header, rows, chips and rules. The palette constants and
 * the font helper are shared by both renderers.
 */
#include "Pictures.h"

#include "Figure.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace cb {

namespace {

// Shared palette used by both renderers; the instructions picture also uses some literal colours
// of its own.
const QColor paper(0xFB, 0xFA, 0xF6);
const QColor heading(0x22, 0x77, 0x22);
const QColor headerFill(0x2F, 0x6B, 0x4F);
const QColor rowFill(0xF3, 0xF0, 0xE8);
const QColor gridLine(0xDD, 0xD6, 0xCA);
const QColor chipFill(0xE9, 0xF4, 0xEC);
const QColor chipEdge(0x8C, 0xBE, 0x9C);
const QColor text(0x2B, 0x2B, 0x2B);
const QColor muted(0x80, 0x78, 0x70);

// Charts are shown scaled down to about half their size beside the text,
// so their letters are drawn large.
const int ChartMaxHeight = 2600;

// A condensed font selects Liberation Sans, any other DejaVu Sans; lround rounds the pixel size to
// the nearest integer, halves away from zero, so 18.5 becomes 19.
QFont font(double px, bool bold = false, bool condensed = false) {
    QFont f(condensed ? QStringLiteral("Liberation Sans") : QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(std::lround(px)));
    f.setBold(bold);
    return f;
}

// A cell is either a point, split into code and name for the two-line chip, or plain wrapped text;
// only the fields for its kind are filled.
struct CellText {
    bool isPoint = false;
    QString code;  // "LU 11"
    QString name;  // "Shaoshang"
    QString plain; // other cells
};

// A cell counts as a point only when it equals one of the given names exactly; sections 0 to 1
// become the code and the rest the name, so "LU 11 Shaoshang" splits into "LU 11" and "Shaoshang".
CellText cellText(const QString &cell, const QSet<QString> &points) {
    CellText c;
    if (points.contains(cell)) {
        c.isPoint = true;
        c.code = cell.section(' ', 0, 1);
        c.name = cell.section(' ', 2);
    } else {
        c.plain = cell;
    }
    return c;
}

// Width of the widest whitespace-separated word, the narrowest a wrapped column can get without
// breaking a word; an empty or blank string gives 0.
double longestWord(const QString &s, const QFontMetricsF &fm) {
    double w = 0;
    for (const QString &word : s.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        w = std::max(w, fm.horizontalAdvance(word));
    return w;
}

} // namespace

// Clears taps first so they describe only this image; every row must hold at least as many cells
// as there are columns, since each is read with at().
QImage renderChart(const ChartSource &chart, const QSet<QString> &pointNames, QList<TapArea> &taps) {
    taps.clear();
    const int cols = int(chart.columns.size());
    // Charts with more than six columns get a wider image, 1100 instead of 900 px.
    const int width = cols > 6 ? 1100 : 900;
    const double margin = 26, padX = 10, padY = 9;
    const QFont headFont = font(20, true, true);
    const QFont labelFont = font(20, true, true);
    const QFont cellFont = font(19, false, true);
    const QFont codeFont = font(23, true);
    const QFont nameFont = font(18, false, true);
    const QFontMetricsF hm(headFont), lm(labelFont), cm(cellFont), codeM(codeFont), nameM(nameFont);

    QList<QList<CellText>> cells;
    for (const QStringList &row : chart.rows) {
        QList<CellText> r;
        for (const QString &c : row)
            r << cellText(c, pointNames);
        cells << r;
    }
    // natural and minimal widths per column
    QList<double> natural(cols, 0), minimal(cols, 0);
    // Natural width is the one-line width, with each plain cell capped at 300 px so long text
    // wraps rather than widening its column; minimal is the longest word. Chip text never wraps,
    // so a point cell sets both widths to its wider line plus 16. Column 0 is measured with the
    // label font.
    for (int c = 0; c < cols; ++c) {
        natural[c] = hm.horizontalAdvance(chart.columns.at(c));
        minimal[c] = longestWord(chart.columns.at(c), hm);
        for (const QList<CellText> &row : cells) {
            const CellText &cell = row.at(c);
            const QFontMetricsF &fm = c == 0 ? lm : cm;
            if (cell.isPoint) {
                const double w = std::max(codeM.horizontalAdvance(cell.code), nameM.horizontalAdvance(cell.name)) + 16;
                natural[c] = std::max(natural[c], w);
                minimal[c] = std::max(minimal[c], w);
            } else {
                natural[c] = std::max(natural[c], std::min(fm.horizontalAdvance(cell.plain), 300.0));
                minimal[c] = std::max(minimal[c], longestWord(cell.plain, fm));
            }
        }
        // Both measures include the cell padding on either side.
        natural[c] += 2 * padX;
        minimal[c] += 2 * padX;
    }
    const double available = width - 2 * margin;
    double sumNatural = 0, sumMinimal = 0;
    for (int c = 0; c < cols; ++c) {
        sumNatural += natural[c];
        sumMinimal += minimal[c];
    }
    QList<double> widths(cols);
    // If all natural widths fit, each column grows by the spare space in proportion to its natural
    // width: with 848 px available and naturals 200 and 400, spare 248 gives about 282.7 and
    // 565.3. If only the minimal widths fit, each starts at minimal and gets the spare in
    // proportion to how far it falls short of natural; the divisor is positive there because
    // sumNatural exceeds available. Otherwise the minimal widths shrink proportionally.
    for (int c = 0; c < cols; ++c) {
        if (sumNatural <= available)
            widths[c] = natural[c] + (available - sumNatural) * natural[c] / sumNatural;
        else if (sumMinimal <= available)
            widths[c] = minimal[c] + (available - sumMinimal) * (natural[c] - minimal[c]) / (sumNatural - sumMinimal);
        else
            widths[c] = available * minimal[c] / sumMinimal;
    }

    // Height of the text word-wrapped to width w; the 10000 px box is tall enough that the height
    // is never clipped.
    auto wrappedHeight = [](const QFontMetricsF &fm, const QString &s, double w) {
        return fm.boundingRect(QRectF(0, 0, w, 10000), Qt::TextWordWrap, s).height();
    };
    // title block
    const QFont titleFont = font(38, true);
    const QFont hintFont = font(18);
    // Fixed title block: the title is drawn at y 22 with height 46, and the hint at y 68 with
    // height 24.
    const double titleH = 104;
    double headerH = 0;
    for (int c = 0; c < cols; ++c)
        headerH = std::max(headerH, wrappedHeight(hm, chart.columns.at(c), widths[c] - 2 * padX));
    // The header is as tall as its tallest wrapped column label, plus padding and 4 px.
    headerH += 2 * padY + 4;
    QList<double> rowHeights;
    for (const QList<CellText> &row : cells) {
        double h = 0;
        for (int c = 0; c < cols; ++c) {
            const CellText &cell = row.at(c);
            // A point row needs both chip lines plus 14 px; every row is at least 64 px tall,
            // padding included.
            if (cell.isPoint)
                h = std::max(h, codeM.height() + nameM.height() + 14);
            else
                h = std::max(h, wrappedHeight(c == 0 ? lm : cm, cell.plain, widths[c] - 2 * padX));
        }
        rowHeights << std::max(h + 2 * padY, 64.0);
    }
    double total = titleH + headerH;
    for (double h : rowHeights)
        total += h;
    // A 48 px bottom margin. The height is then capped at ChartMaxHeight, and rows past the cap
    // are cut off while their tap areas are still recorded.
    total += 48;
    const int height = std::min(int(std::ceil(total)), ChartMaxHeight);

    // An opaque RGB32 image, filled with the paper colour before anything else.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(image.rect(), paper);

    p.setPen(heading);
    p.setFont(titleFont);
    p.drawText(QRectF(margin, 22, width - 2 * margin, 46), Qt::AlignLeft | Qt::AlignVCenter, chart.title);
    p.setPen(muted);
    p.setFont(hintFont);
    p.drawText(QRectF(margin, 68, width - 2 * margin, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tap a point to open its page."));

    double y = titleH;
    // header
    QPainterPath headerShape;
    // The shape is 10 px taller than the header so that its rounded bottom corners lie under the
    // first row, which is painted afterwards; only the top corners stay rounded.
    headerShape.addRoundedRect(QRectF(margin, y, available, headerH + 10), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(headerFill);
    p.drawPath(headerShape);
    double x = margin;
    p.setFont(headFont);
    p.setPen(Qt::white);
    for (int c = 0; c < cols; ++c) {
        p.drawText(QRectF(x + padX, y + padY, widths[c] - 2 * padX, headerH - 2 * padY),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, chart.columns.at(c));
        x += widths[c];
    }
    y += headerH;
    for (int r = 0; r < cells.size(); ++r) {
        const double h = rowHeights.at(r);
        p.setPen(Qt::NoPen);
        // Rows alternate: even rows are white, odd rows rowFill.
        p.setBrush(r % 2 ? rowFill : QColor(Qt::white));
        p.drawRect(QRectF(margin, y, available, h));
        x = margin;
        for (int c = 0; c < cols; ++c) {
            const CellText &cell = cells.at(r).at(c);
            const QRectF rect(x, y, widths[c], h);
            // A point cell becomes a chip inset 5 px, with the code and name centred as one block.
            // Its tap area is the whole cell floored to integer pixels, and its target is the
            // original cell string, which equals the point name since cellText matched it exactly.
            if (cell.isPoint) {
                const QRectF chip = rect.adjusted(5, 5, -5, -5);
                p.setPen(QPen(chipEdge, 1.4));
                p.setBrush(chipFill);
                p.drawRoundedRect(chip, 7, 7);
                const double blockH = codeM.height() + nameM.height();
                const double top = chip.center().y() - blockH / 2;
                p.setPen(heading.darker(115));
                p.setFont(codeFont);
                p.drawText(QRectF(chip.left() + 4, top, chip.width() - 8, codeM.height()), Qt::AlignCenter, cell.code);
                p.setPen(text);
                p.setFont(nameFont);
                p.drawText(QRectF(chip.left() + 4, top + codeM.height(), chip.width() - 8, nameM.height()),
                           Qt::AlignCenter, cell.name);
                // the whole cell answers a tap
                taps << TapArea{QRect(int(std::floor(rect.left())), int(std::floor(rect.top())),
                                      int(std::floor(rect.width())), int(std::floor(rect.height()))),
                                chart.rows.at(r).at(c)};
            } else {
                // The first column uses the label font and the full text colour; the other columns
                // use a slightly lighter colour.
                p.setPen(c == 0 ? text : text.lighter(110));
                p.setFont(c == 0 ? labelFont : cellFont);
                p.drawText(rect.adjusted(padX, padY, -padX, -padY), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                           cell.plain);
            }
            x += widths[c];
        }
        // A grid line under each row, at its bottom edge.
        p.setPen(QPen(gridLine, 1));
        p.drawLine(QPointF(margin, y + h), QPointF(margin + available, y + h));
        y += h;
    }
    // column rules
    x = margin;
    p.setPen(QPen(gridLine, 1));
    // Vertical rules go only between columns, cols minus one of them, from the bottom of the
    // header to the bottom of the last row.
    for (int c = 0; c < cols - 1; ++c) {
        x += widths[c];
        p.drawLine(QPointF(x, titleH + headerH), QPointF(x, y));
    }
    p.setPen(QPen(headerFill, 1.5));
    p.setBrush(Qt::NoBrush);
    // The outline around the header and rows is drawn last so that it lies over the fills and
    // rules.
    p.drawRoundedRect(QRectF(margin, titleH, available, y - titleH), 8, 8);
    return image;
}

namespace {

// A red disc of radius 13 with a white border and its number centred inside; it is used both on
// the drawing and beside the legend entries.
void badge(QPainter &p, QPointF at, int number) {
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0xD2, 0x3F, 0x2F));
    p.drawEllipse(at, 13, 13);
    p.setPen(Qt::white);
    p.setFont(font(15, true));
    p.drawText(QRectF(at.x() - 13, at.y() - 13, 26, 26), Qt::AlignCenter, QString::number(number));
}

// kind 0 to 2 draw the quiz, notes and mirror glyphs, and any other value draws text lines. The
// glyph is centred 15 px below the button's top, and the label sits in the bottom 15 px.
void iconButton(QPainter &p, const QRectF &r, const QString &label, int kind) {
    p.setPen(QPen(QColor(0xB8, 0xB0, 0xA4), 1));
    p.setBrush(QColor(0xF4, 0xF1, 0xEA));
    p.drawRoundedRect(r, 5, 5);
    const QPointF c(r.center().x(), r.top() + 15);
    p.setPen(QPen(QColor(0x3A, 0x7D, 0x5C), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0: // quiz: question mark in a circle
        p.drawEllipse(c, 9, 9);
        p.setFont(font(13, true));
        p.drawText(QRectF(c.x() - 9, c.y() - 9, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case 1: // notes: a sheet with lines
        p.drawRect(QRectF(c.x() - 7, c.y() - 9, 14, 18));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(c.x() - 4, c.y() - 4 + 4 * i), QPointF(c.x() + 4, c.y() - 4 + 4 * i));
        break;
    case 2: // mirror: two facing arrows
        p.drawLine(QPointF(c.x(), c.y() - 10), QPointF(c.x(), c.y() + 10));
        p.drawPolygon(
            QPolygonF({QPointF(c.x() - 3, c.y() - 7), QPointF(c.x() - 12, c.y()), QPointF(c.x() - 3, c.y() + 7)}));
        p.drawPolygon(
            QPolygonF({QPointF(c.x() + 3, c.y() - 7), QPointF(c.x() + 12, c.y()), QPointF(c.x() + 3, c.y() + 7)}));
        break;
    default: // text: lines of a page
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(c.x() - 9, c.y() - 8 + 5 * i), QPointF(c.x() + (i == 3 ? 2 : 9), c.y() - 8 + 5 * i));
        break;
    }
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.setFont(font(10));
    p.drawText(QRectF(r.left(), r.bottom() - 15, r.width(), 13), Qt::AlignCenter, label);
}

} // namespace

// A fixed 600 by 760 picture, painted in order: heading, miniature window, badges, legend, footer.
// Badge numbers 1 to 7 follow the legend's order: search, list, tapped chart cell, then the four
// buttons.
QImage renderInstructions() {
    const int W = 600, H = 760;
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(image.rect(), paper);

    p.setPen(heading);
    p.setFont(font(32, true));
    p.drawText(QRectF(24, 14, W - 48, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Using Tessaly"));
    p.setPen(muted);
    p.setFont(font(16));
    p.drawText(QRectF(24, 54, W - 48, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("A quick tour of the main window"));

    // a small drawing of the main window
    const QRectF win(24, 84, W - 48, 270);
    p.setPen(QPen(QColor(0x9A, 0x92, 0x86), 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(win, 8, 8);
    // search row
    const QRectF search(win.left() + 12, win.top() + 14, 236, 22);
    p.setPen(QPen(QColor(0xB8, 0xB0, 0xA4), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(search, 4, 4);
    p.setPen(QColor(0x9A, 0x9A, 0x9A));
    p.setFont(font(11));
    p.drawText(search.adjusted(7, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("headache"));
    const QRectF searchButton(search.right() + 8, search.top(), 56, 22);
    p.setPen(QPen(QColor(0xB8, 0xB0, 0xA4), 1));
    p.setBrush(QColor(0xF4, 0xF1, 0xEA));
    p.drawRoundedRect(searchButton, 4, 4);
    p.setPen(QColor(0x44, 0x44, 0x44));
    p.drawText(searchButton, Qt::AlignCenter, QStringLiteral("Search"));
    // icon buttons in the order of the window: quiz, notes, mirror, text
    const QStringList labels{"Quiz", "Notes", "Mirror", "Text"};
    QList<QRectF> icons;
    for (int i = 0; i < 4; ++i) {
        // The buttons are right-aligned, 52 px apart and 48 wide. With win.right at 576, i = 0
        // starts at 360 and i = 3 at 516, ending at 564, which is 12 px inside the window.
        const QRectF r(win.right() - 12 - (4 - i) * 52 + 4, win.top() + 8, 48, 40);
        iconButton(p, r, labels.at(i), i);
        icons << r;
    }
    // list
    const QRectF list(win.left() + 12, win.top() + 62, 150, win.height() - 74);
    p.setPen(QPen(QColor(0xB8, 0xB0, 0xA4), 1));
    p.setBrush(Qt::white);
    p.drawRect(list);
    const QStringList rows{"\u25BE Points",    "    \u25B8 LU", "    \u25B8 LI", "    \u25B8 ST", "    \u2026",
                           "\u25B8 Protocols", "\u25BE Charts", "    Back Shu",  "    Front Mu"};
    p.setFont(font(12));
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF rr(list.left() + 6, list.top() + 5 + i * 20, list.width() - 12, 20);
        // Row 7, "Back Shu", is shaded as the selection, matching the chart titled "Back Shu"
        // drawn in the canvas.
        if (i == 7) {
            p.fillRect(rr.adjusted(-5, 0, 5, 0), QColor(0xCF, 0xE3, 0xD6));
        }
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(rr, Qt::AlignLeft | Qt::AlignVCenter, rows.at(i));
    }
    // picture: a small chart with tappable cells
    const QRectF canvas(list.right() + 10, list.top(), 190, list.height());
    p.setPen(QPen(QColor(0xB8, 0xB0, 0xA4), 1));
    p.setBrush(QColor(0xFB, 0xFA, 0xF6));
    p.drawRect(canvas);
    p.setPen(heading);
    p.setFont(font(12, true));
    p.drawText(QRectF(canvas.left() + 8, canvas.top() + 6, canvas.width() - 16, 16), Qt::AlignLeft,
               QStringLiteral("Back Shu"));
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QRectF cell(canvas.left() + 10 + c * 88, canvas.top() + 30 + r * 30, 82, 24);
            p.setPen(QPen(chipEdge, 1));
            p.setBrush(chipFill);
            p.drawRoundedRect(cell, 4, 4);
        }
    }
    // a hand tapping one cell
    const QPointF tap(canvas.left() + 10 + 88 + 41, canvas.top() + 30 + 2 * 30 + 12);
    // Two rings centred on the chip in the second column of the third row: x is the chip's left
    // edge plus half its 82 px width, and y is its top plus half its 24 px height.
    p.setPen(QPen(QColor(0xD2, 0x3F, 0x2F), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(tap, 7, 7);
    p.drawEllipse(tap, 12, 12);
    // text pane
    const QRectF textPane(canvas.right() + 10, list.top(), win.right() - 12 - canvas.right() - 10, list.height());
    p.setPen(QPen(QColor(0xB8, 0xB0, 0xA4), 1));
    p.setBrush(Qt::white);
    p.drawRect(textPane);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x77, 0x22, 150));
    // A translucent green bar stands for a heading, followed by grey lines of text; every third
    // line is shorter.
    p.drawRect(QRectF(textPane.left() + 8, textPane.top() + 10, textPane.width() * 0.5, 6));
    p.setBrush(QColor(0xCC, 0xC6, 0xBC));
    for (int i = 0; i < 9; ++i)
        p.drawRect(QRectF(textPane.left() + 8, textPane.top() + 26 + i * 14,
                          (textPane.width() - 16) * (i % 3 == 2 ? 0.6 : 0.95), 4));

    // Each badge is placed just off the element its legend entry explains; badges 4 to 7 sit 10 px
    // below the four buttons, in order.
    badge(p, QPointF(search.left() + 4, search.top() + 2), 1);
    badge(p, QPointF(list.right() - 12, list.top() + 16), 2);
    badge(p, QPointF(tap.x() + 22, tap.y() - 18), 3);
    for (int i = 0; i < 4; ++i)
        badge(p, QPointF(icons.at(i).center().x(), icons.at(i).bottom() + 10), 4 + i);

    // the legend
    const QList<std::pair<QString, QString>> legend{
        {"Search", "Type a word and press Return or Search. The list keeps only matching points, charts and protocols, "
                   "and the word is highlighted in the text."},
        {"The list", "Open Points, Protocols or Charts and choose an item to see its picture and its description."},
        {"Charts", "Tap a point in a chart to open that point."},
        {"Quiz", "Test yourself on the points of a channel."},
        {"Notes", "Write your own notes for the item shown; they are found by the search too."},
        {"Mirror", "Flip a point's picture to see the other side of the body."},
        {"Text", "Show or hide the description beside the picture."},
    };
    // Legend entries start 18 px below the window. Each body starts 8 px after its bold title's
    // measured width, and each entry advances by its wrapped body height plus 12, at least 32 px.
    double y = win.bottom() + 18;
    for (int i = 0; i < legend.size(); ++i) {
        badge(p, QPointF(38, y + 12), i + 1);
        p.setPen(QColor(0x2B, 0x2B, 0x2B));
        p.setFont(font(17, true));
        const QFontMetricsF bm(font(17, true));
        p.drawText(QPointF(60, y + 19), legend.at(i).first);
        p.setFont(font(15));
        p.setPen(QColor(0x44, 0x44, 0x44));
        const QRectF body(60 + bm.horizontalAdvance(legend.at(i).first) + 8, y + 2,
                          W - 84 - bm.horizontalAdvance(legend.at(i).first) - 8, 60);
        const QRectF used = p.boundingRect(body, Qt::TextWordWrap, legend.at(i).second);
        p.drawText(body, Qt::TextWordWrap, legend.at(i).second);
        y += std::max(32.0, used.height() + 12);
    }
    // A footer line, centred 32 px above the bottom edge.
    p.setPen(muted);
    p.setFont(font(14));
    p.drawText(QRectF(24, H - 32, W - 48, 22), Qt::AlignCenter,
               QStringLiteral("Educational sample content, not medical advice."));
    return image;
}

} // namespace cb
