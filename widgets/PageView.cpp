#include "PageView.h"

#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <optional>

namespace {

// The document of a page view. A page shows its own text and nothing else:
// pictures, style sheets and other files that its markup names (a path, a
// file or network address, a search path) are never loaded, so a page can
// neither read the user's files nor hang on a device. Only resources handed
// to the document itself are shown.
class PageDocument : public QTextDocument {
public:
    explicit PageDocument(QObject *parent) : QTextDocument(parent) {
        setResourceProvider([](const QUrl &) { return QVariant(); });
        // Whatever else changes the text makes the page unknown.
        connect(this, &QTextDocument::contentsChanged, this, [this] {
            if (!m_loading)
                m_shown.reset();
        });
    }

    // Parses the page into the document, unless it is the page shown now:
    // parsing a long page again (the window resized, the item shown anew)
    // would only cost time.
    void load(QTextBrowser *view, const QString &html) {
        if (m_shown && *m_shown == html)
            return;
        const QByteArray bytes = html.toUtf8();
        // No encoding is named, so a page that declares its own charset is
        // read in it, as a browser would; otherwise the bytes are UTF-8.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        const QString text = decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromUtf8(bytes);
        m_loading = true;
        setBaseUrl(QUrl());
        // A long page needs the scroll bar. Shown first, it is there while the
        // page is laid out, which then happens once at the final width instead
        // of once more when the bar appears and narrows the view.
        const Qt::ScrollBarPolicy policy = view->verticalScrollBarPolicy();
        const bool longPage = html.size() > LongPage && policy == Qt::ScrollBarAsNeeded;
        if (longPage)
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setHtml(text);
        if (longPage)
            view->setVerticalScrollBarPolicy(policy);
        m_loading = false;
        m_shown = html;
    }

protected:
    QVariant loadResource(int type, const QUrl &) override {
        // A picture that the document does not have must still be a
        // picture: without one the text layout reads the file itself.
        if (type == QTextDocument::ImageResource) {
            static const QImage blank = [] {
                QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                return image;
            }();
            return blank;
        }
        return QVariant();
    }

private:
    // Characters of a page that surely needs more than one screen.
    static constexpr qsizetype LongPage = 20000;
    std::optional<QString> m_shown;
    bool m_loading = false;
};

PageDocument *pageDocument(QTextBrowser *view) {
    if (auto *document = dynamic_cast<PageDocument *>(view->document()))
        return document;
    auto *document = new PageDocument(view);
    // The page looks as it would in the view's own document.
    const QTextDocument *before = view->document();
    document->setDefaultFont(before->defaultFont());
    document->setDefaultTextOption(before->defaultTextOption());
    document->setDocumentMargin(before->documentMargin());
    document->setDefaultStyleSheet(before->defaultStyleSheet());
    view->setSearchPaths({});
    view->setDocument(document);
    return document;
}

} // namespace

void loadHTMLPage(QTextBrowser *view, const QString &html) {
    if (view)
        pageDocument(view)->load(view, html);
}
