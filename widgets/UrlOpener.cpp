/*
 * Routes URL opening to a replaceable handler, or to the desktop's default handler when none is
 * set.
 */
#include "UrlOpener.h"

#include <QDesktopServices>

namespace UrlOpener {

namespace {
Handler g_handler;
} // namespace

bool openUrl(const QUrl &url) {
    if (g_handler)
        return g_handler(url);
    return QDesktopServices::openUrl(url);
}

// Moving the handlers out leaves nothing copied, and the caller can restore the old one later.
Handler setHandler(Handler handler) {
    Handler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

} // namespace UrlOpener
