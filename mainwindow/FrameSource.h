#pragma once

#include <QMargins>
#include <QObject>

#include <memory>
#include <optional>

class QWindow;

// What the window manager tells of the frame that it puts around a window.
class FrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrameSource() override;

    // The frame as last told (left, top, right, bottom), or nothing while
    // none has been told.
    virtual std::optional<QMargins> frame() const = 0;
    // Asks the window manager to tell the frame of the window before it is
    // shown; false when it cannot be asked, and the frame is told only once
    // the window is on the screen.
    virtual bool requestBeforeShowing() { return false; }

    // The frame that the platform tells for the window, read anew at each
    // of the window's own events: where nothing better is known.
    static std::unique_ptr<FrameSource> fromPlatform(QWindow *window);
    // The best source for the window on this platform: on X11 with a window
    // manager that publishes frame extents, the extents as it sets them;
    // otherwise fromPlatform().
    static std::unique_ptr<FrameSource> forWindow(QWindow *window);

signals:
    // A frame has been told: for the first time, or again.
    void told();
};
