#pragma once

#include "FrameSource.h"

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Puts the main window where it takes over from the splash window: its
// height lowered to fit, centred on the splash window, frame included, and
// kept inside the available area. The frame is what the window manager
// tells; where it can tell it before the window is shown, the window is
// placed once, there. Otherwise a frame told late puts the window there
// again, until the user moves, resizes, maximizes or hides the window, or
// the watch is over. Hides the splash window once the main window is on the
// screen, so that there is always a window to see.
class HandOverPlacement : public QObject {
    Q_OBJECT
public:
    // How long after the hand-over a frame told late still moves the window.
    static constexpr int WatchMs = 10000;
    // How long the window manager has to tell the frame before the window
    // is shown without it.
    static constexpr int FrameWaitMs = 2000;
    // How long the splash window waits for the main window to be on the
    // screen, on a platform that never tells it.
    static constexpr int SplashLingerMs = 1000;

    // Places window and shows it through show(). The placement is the
    // window's child and deletes itself once its work is done.
    HandOverPlacement(QWidget *window, QWidget *splash, const QRect &available, std::unique_ptr<FrameSource> frames,
                      std::function<void()> show);
    ~HandOverPlacement() override;

    // Places the window and shows it: at once, or once the window manager
    // has told the frame it asked for.
    void start();
    // Whether a frame told now still moves the window.
    bool watching() const { return m_watching; }

    // Where the main window goes, in screen pixels: its height lowered to the
    // screen's when the screen is lower, centred on the splash window.
    static QRect handOverGeometry(const QRect &screen, const QRect &splash, const QSize &mainWindow);
    // Where the main window's own area (menu bar included) goes when it takes
    // over, in screen pixels, given the frame that the window manager puts
    // around it: the whole window, frame included, made no larger than the
    // available area, centred on the splash window and kept inside the
    // available area. A frame that cannot be one counts as none.
    static QRect handOverPlace(const QRect &available, const QRect &splash, const QSize &window, const QMargins &frame);
    // The frame as told, or none when it cannot be the frame of a window on
    // a screen of that size (negative, or a quarter of the screen).
    static QMargins plausibleFrame(const QMargins &frame, const QSize &screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showWindow();
    void frameTold();
    void place(const QMargins &frame);
    void hideSplash();
    void stop(const char *why);
    void finishWhenDone();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_splash;
    QRect m_available;
    QRect m_splashPlace;
    QSize m_size;
    std::unique_ptr<FrameSource> m_frames;
    std::function<void()> m_show;
    // Every place given to the window: the window system may still report
    // an earlier one after a later one was asked for.
    QList<QRect> m_places;
    bool m_shown = false;
    bool m_watching = false;
    bool m_splashGone = false;
    QTimer m_frameWait;
    QTimer m_watchEnd;
};
