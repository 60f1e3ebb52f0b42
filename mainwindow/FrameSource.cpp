#include "FrameSource.h"

#include <QEvent>
#include <QPointer>
#include <QWindow>

FrameSource::~FrameSource() = default;

namespace {

// Tells a frame after the window has dealt with an event of its own, so
// that whoever reads it then reads it as of that event.
void tellLater(FrameSource *source) {
    QMetaObject::invokeMethod(
        source, [source] { emit source->told(); }, Qt::QueuedConnection);
}

// The frame as the platform tells it, which it learns about with the
// window's own events.
class PlatformFrameSource : public FrameSource {
public:
    explicit PlatformFrameSource(QWindow *window) : m_window(window) { window->installEventFilter(this); }

    std::optional<QMargins> frame() const override {
        return m_window ? std::optional<QMargins>(m_window->frameMargins()) : std::nullopt;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Expose:
            case QEvent::Move:
            case QEvent::Resize:
                tellLater(this);
                break;
            default:
                break;
            }
        }
        return FrameSource::eventFilter(watched, event);
    }

private:
    QPointer<QWindow> m_window;
};

} // namespace

std::unique_ptr<FrameSource> FrameSource::fromPlatform(QWindow *window) {
    return std::make_unique<PlatformFrameSource>(window);
}

std::unique_ptr<FrameSource> FrameSource::forWindow(QWindow *window) { return fromPlatform(window); }
