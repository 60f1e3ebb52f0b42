#include "HandOverPlacement.h"

#include "AppState.h"
#include "WindowPlace.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

HandOverPlacement::HandOverPlacement(QWidget *window, QWidget *splash, const QRect &available,
                                     std::unique_ptr<FrameSource> frames, std::function<void()> show)
    : QObject(window), m_window(window), m_splash(splash), m_available(available),
      m_splashPlace(splash ? splash->geometry() : QRect()), m_size(window->size()), m_frames(std::move(frames)),
      m_show(std::move(show)) {
    connect(m_frames.get(), &FrameSource::told, this, &HandOverPlacement::frameTold);
    m_frameWait.setSingleShot(true);
    m_frameWait.setInterval(FrameWaitMs);
    connect(&m_frameWait, &QTimer::timeout, this, &HandOverPlacement::showWindow);
    m_watchEnd.setSingleShot(true);
    m_watchEnd.setInterval(WatchMs);
    connect(&m_watchEnd, &QTimer::timeout, this, [this] { stop("the time is over"); });
}

HandOverPlacement::~HandOverPlacement() = default;

void HandOverPlacement::start() {
    if (m_frames->requestBeforeShowing())
        m_frameWait.start();
    else
        showWindow();
}

void HandOverPlacement::showWindow() {
    if (m_shown || !m_window)
        return;
    m_shown = true;
    m_frameWait.stop();
    place(m_frames->frame().value_or(QMargins()));
    m_window->winId();
    m_window->windowHandle()->installEventFilter(this);
    m_watching = true;
    m_watchEnd.start();
    // The main window shows before the splash window goes.
    m_show();
    // A platform that never tells that the window is on the screen still
    // loses the splash window.
    QTimer::singleShot(SplashLingerMs, this, &HandOverPlacement::hideSplash);
}

void HandOverPlacement::frameTold() {
    if (!m_shown) {
        // The frame asked for before showing.
        if (m_frameWait.isActive())
            showWindow();
        return;
    }
    if (!m_watching || !m_window)
        return;
    // Hidden (for a quiz) or no longer in its normal state: the user's own
    // doing, which stays.
    if (!m_window->isVisible() ||
        (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        stop("the window is hidden, minimized, maximized or full screen");
        return;
    }
    const std::optional<QMargins> frame = m_frames->frame();
    if (!frame || handOverPlace(m_available, m_splashPlace, m_size, *frame) == m_places.last())
        return;
    place(*frame);
}

bool HandOverPlacement::eventFilter(QObject *watched, QEvent *event) {
    if (!m_window || watched != m_window->windowHandle())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Expose:
        if (m_window->windowHandle()->isExposed())
            // After the window has painted what it was exposed for.
            QTimer::singleShot(0, this, &HandOverPlacement::hideSplash);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A place that the placement did not give is the user's, and stays;
        // but until the window is on the screen, what the window system
        // tells is the window's place before it was placed, or its own
        // making.
        if (m_watching && m_window->windowHandle()->isExposed() &&
            !m_places.contains(m_window->windowHandle()->geometry()))
            stop("the user moved or resized the window");
        break;
    case QEvent::WindowStateChange:
        if (m_watching && (m_window->windowHandle()->windowStates() &
                           (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            stop("the window was minimized, maximized or made full screen");
        break;
    case QEvent::Hide:
        if (m_watching)
            stop("the window was hidden");
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void HandOverPlacement::place(const QMargins &frame) {
    const QRect place = handOverPlace(m_available, m_splashPlace, m_size, frame);
    // An available area smaller than the window's least size takes
    // precedence: the window can be made no larger than fits.
    if (place.size() != m_window->size())
        m_window->setMinimumSize(m_window->minimumSize().boundedTo(place.size()));
    m_places << place;
    // The window's own area is placed, not its frame: where the frame's
    // corner ends up then depends on no frame that the window manager may
    // not have told yet.
    m_window->setGeometry(place);
    if (AppState *app = AppState::instance())
        app->debugLog(QStringLiteral("main window placed at %1,%2 %3x%4 in a frame of %5,%6,%7,%8")
                          .arg(place.x())
                          .arg(place.y())
                          .arg(place.width())
                          .arg(place.height())
                          .arg(frame.left())
                          .arg(frame.top())
                          .arg(frame.right())
                          .arg(frame.bottom()));
}

void HandOverPlacement::hideSplash() {
    if (m_splash)
        m_splash->setVisible(false);
    m_splashGone = true;
    finishWhenDone();
}

void HandOverPlacement::stop(const char *why) {
    if (AppState *app = AppState::instance())
        app->debugLog(QStringLiteral("main window's placement ends: %1").arg(QLatin1String(why)));
    m_watching = false;
    m_watchEnd.stop();
    finishWhenDone();
}

void HandOverPlacement::finishWhenDone() {
    if (m_shown && !m_watching && m_splashGone)
        deleteLater();
}

QRect HandOverPlacement::handOverGeometry(const QRect &screen, const QRect &splash, const QSize &mainWindow) {
    const int height = screen.height() < mainWindow.height() ? screen.height() : mainWindow.height();
    const int left = int((splash.x() + splash.width() / 2.0) - mainWindow.width() / 2.0);
    const int top = int((splash.y() + splash.height() / 2.0) - height / 2.0);
    return QRect(left, top, mainWindow.width(), height);
}

QMargins HandOverPlacement::plausibleFrame(const QMargins &frame, const QSize &screen) {
    // A frame still being made is told as the window's own size taken from
    // a frame window of a few pixels: negative, or larger than any frame.
    const bool plausible = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0 &&
                           frame.left() + frame.right() <= screen.width() / 4 &&
                           frame.top() + frame.bottom() <= screen.height() / 4;
    return plausible ? frame : QMargins();
}

QRect HandOverPlacement::handOverPlace(const QRect &available, const QRect &splash, const QSize &window,
                                       const QMargins &frame) {
    const QMargins f = plausibleFrame(frame, available.size());
    const QSize around(f.left() + f.right(), f.top() + f.bottom());
    // The whole window, frame included, no wider than the available area,
    // lowered to it and centred on the splash window, then kept inside it.
    const QSize whole = window + around;
    const QRect place = handOverGeometry(available, splash, whole.boundedTo(QSize(available.width(), whole.height())));
    return WindowPlace::keptInside(available, place).marginsRemoved(f);
}
