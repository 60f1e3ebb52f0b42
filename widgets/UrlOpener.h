#pragma once

#include <QUrl>

#include <functional>

// Opens a URL in the user's default handler: the web browser for web pages,
// the mail program for "mailto:" addresses. Tests install a handler of their
// own so that nothing outside the program is started.
namespace UrlOpener {

// Hands the URL to the default handler; false when nothing could take it.
// Nothing is shown to the user either way.
bool openUrl(const QUrl &url);

using Handler = std::function<bool(const QUrl &)>;
// Replaces the handler and returns the previous one; an empty handler restores
// the system's.
Handler setHandler(Handler handler);

} // namespace UrlOpener
