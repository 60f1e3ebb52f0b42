#include "FrameSource.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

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

#if QT_CONFIG(xcb)

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t internAtom(xcb_connection_t *connection, const QByteArray &name) {
    const XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The frame extents that an X11 window manager sets on the window: before
// the window is mapped when asked, again when the window is framed, and
// whenever its decorations change. Unlike the platform's frame, which it
// works out from the window tree while the frame is still being made, they
// are what the window manager means.
class X11FrameSource : public FrameSource, public QAbstractNativeEventFilter {
public:
    // A source for the window, or none when the window manager publishes no
    // frame extents.
    static std::unique_ptr<FrameSource> create(QWindow *window) {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return nullptr;
        const auto id = xcb_window_t(window->winId());
        const XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
        const xcb_atom_t supported = internAtom(connection, "_NET_SUPPORTED");
        const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");
        const xcb_atom_t request = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
        if (!tree || supported == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || request == XCB_ATOM_NONE)
            return nullptr;
        // What the window manager supports, as it has announced it on the
        // root window.
        const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, tree->root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
        if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
            return nullptr;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
        bool tellsExtents = false, answersRequests = false;
        for (int i = 0; i < count; ++i) {
            tellsExtents = tellsExtents || atoms[i] == extents;
            answersRequests = answersRequests || atoms[i] == request;
        }
        if (!tellsExtents)
            return nullptr;
        return std::unique_ptr<FrameSource>(new X11FrameSource(connection, id, tree->root, extents,
                                                               answersRequests ? request : xcb_atom_t(XCB_ATOM_NONE)));
    }

    ~X11FrameSource() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    std::optional<QMargins> frame() const override {
        const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_window, m_extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
            xcb_get_property_value_length(reply.get()) != 4 * int(sizeof(quint32)))
            return std::nullopt;
        // left, right, top, bottom
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
    }

    bool requestBeforeShowing() override {
        if (m_request == XCB_ATOM_NONE)
            return false;
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = m_request;
        const xcb_void_cookie_t cookie = xcb_send_event_checked(
            m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char *>(&message));
        const XReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        return !error;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            // Told once the events before it (the window's moves among them)
            // have reached the window.
            if (change->window == m_window && change->atom == m_extents)
                tellLater(this);
        }
        return false;
    }

private:
    X11FrameSource(xcb_connection_t *connection, xcb_window_t window, xcb_window_t root, xcb_atom_t extents,
                   xcb_atom_t request)
        : m_connection(connection), m_window(window), m_root(root), m_extents(extents), m_request(request) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_window_t m_root;
    xcb_atom_t m_extents;
    xcb_atom_t m_request;
};

#endif

} // namespace

std::unique_ptr<FrameSource> FrameSource::fromPlatform(QWindow *window) {
    return std::make_unique<PlatformFrameSource>(window);
}

std::unique_ptr<FrameSource> FrameSource::forWindow(QWindow *window) {
#if QT_CONFIG(xcb)
    if (std::unique_ptr<FrameSource> x11 = X11FrameSource::create(window))
        return x11;
#endif
    return fromPlatform(window);
}
