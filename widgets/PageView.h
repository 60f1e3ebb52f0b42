#pragma once

#include <QString>

class QTextBrowser;

// Shows an HTML page in a read-only text view: the page's text goes in as
// UTF-8 bytes of type text/html, with no encoding name and no base address.
// The view loads nothing that the page names (pictures, style sheets, files),
// and the page it already shows is not parsed again.
void loadHTMLPage(QTextBrowser *view, const QString &html);
