#pragma once

#include <QImage>
#include <QSize>

class QColor;
class QPainter;
class QPixmap;
class myIconCanvas;
class myIconCanvasInterface;

// The faded background that the main window and its dialogs paint, and the
// icon buttons that show the slice of it behind them.

// Paints the faded background picture stretched over an area of the given
// size; `cache` keeps the stretched picture until the size changes. Without
// the picture nothing is painted.
void paintFadedBackground(QPainter &g, QSize size, QPixmap &cache);

// Gives an icon button its pictures over the faded background of `host` and
// shows its normal picture. Where the background picture is missing the
// button shows `bgColor` (the main window's background colour). A null
// `disabled` leaves the disabled picture as it is.
void setUpIconButton(myIconCanvas *button, myIconCanvasInterface *host, const QColor &bgColor, const QImage &icon,
                     const QImage &over, const QImage &disabled = QImage());
