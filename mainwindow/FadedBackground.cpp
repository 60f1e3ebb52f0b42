/*
 * Paints a faded background picture stretched to fill an area, through a cache pixmap that is
 * rebuilt only when the area's size changes, and sets up an icon button with its pictures,
 * background and host before showing its normal picture.
 */
#include "mainwindow/FadedBackground.h"

#include "app/ProjectPictures.h"
#include "mainwindow/Window1.h"
#include "mainwindow/myIconCanvas.h"

#include <QPainter>
#include <QPixmap>

void paintFadedBackground(QPainter &g, QSize size, QPixmap &cache) {
    // A null picture leaves the cache empty, so nothing is drawn and later paints try again.
    if (cache.size() != size) {
        const QImage picture = BkgFade();
        cache = picture.isNull()
                    ? QPixmap()
                    : QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (!cache.isNull())
        g.drawPixmap(0, 0, cache);
}

void setUpIconButton(myIconCanvas *button, myIconCanvasInterface *host, const QImage &icon, const QImage &over,
                     const QImage &disabled) {
    button->icon = icon;
    button->overIcon = over;
    // A null disabled picture keeps whatever disabled icon the button already has.
    if (!disabled.isNull())
        button->disabledIcon = disabled;
    const Window1 *main = Window1::existingInstance();
    // Without a main window the background falls back to black.
    button->bgColor = main ? main->backgroundColor() : QColor(0, 0, 0);
    button->bgImage = BkgFade();
    button->parentWindowInterface = host;
    button->showIcon(1);
    button->lockIcon = false;
}
