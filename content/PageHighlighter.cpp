#include "PageHighlighter.h"

#include <QList>
#include <QStringView>

namespace PageHighlighter {
namespace {

// A character that stands for an entity the highlighter does not decode; it
// is a noncharacter, so no search term matches it.
constexpr char16_t Opaque = 0xFFFF;

bool isTagStart(QStringView html, qsizetype i) {
    if (i + 1 >= html.size())
        return false;
    const QChar c = html[i + 1];
    return (c.unicode() < 128 && c.isLetter()) || c == u'/' || c == u'!' || c == u'?';
}

// The end (one past '>') of the tag or comment that starts at i.
qsizetype tagEnd(QStringView html, qsizetype i) {
    if (html.mid(i).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(u"-->", i + 4);
        return close < 0 ? html.size() : close + 3;
    }
    QChar quote;
    bool afterEquals = false;
    for (qsizetype k = i + 1; k < html.size(); ++k) {
        const QChar c = html[k];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'>')
            return k + 1;
        // Quotes delimit attribute values only; an apostrophe elsewhere in
        // a sloppy tag must not swallow the rest of the page.
        if ((c == u'"' || c == u'\'') && afterEquals) {
            quote = c;
            afterEquals = false;
            continue;
        }
        if (c == u'=')
            afterEquals = true;
        else if (!c.isSpace())
            afterEquals = false;
    }
    return html.size();
}

// The element whose content is not text: "script" or "style", or empty.
QStringView rawTextElement(QStringView tag) {
    if (tag.size() < 2 || tag[1] == u'/' || tag[1] == u'!' || tag[1] == u'?')
        return {};
    qsizetype k = 1;
    while (k < tag.size() && tag[k].isLetterOrNumber())
        ++k;
    const QStringView name = tag.mid(1, k - 1);
    for (QStringView raw : {QStringView(u"script"), QStringView(u"style")})
        if (name.compare(raw, Qt::CaseInsensitive) == 0)
            return raw;
    return {};
}

// Decodes the entity at i ("&amp;", "&#60;", "&#x3C;", ...). Returns its
// length, 0 when no entity starts there.
qsizetype decodeEntity(QStringView html, qsizetype i, char16_t *out) {
    constexpr qsizetype MaxLength = 32;
    qsizetype k = i + 1;
    while (k < html.size() && k - i <= MaxLength && (html[k].isLetterOrNumber() || html[k] == u'#'))
        ++k;
    if (k >= html.size() || html[k] != u';' || k == i + 1)
        return 0;
    const QStringView body = html.mid(i + 1, k - i - 1);
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
        if (!ok)
            return 0;
        *out = (code > 0 && code < 0xD800) || (code > 0xDFFF && code < 0xFFFF) ? char16_t(code) : Opaque;
        return k + 1 - i;
    }
    static const struct {
        QStringView name;
        char16_t value;
    } named[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0}};
    *out = Opaque;
    for (const auto &entity : named)
        if (body == entity.name)
            *out = entity.value;
    return k + 1 - i;
}

void highlightText(QStringView run, QStringView term, QString &out) {
    const QStringView open(SpanOpen), close(SpanClose);
    if (!run.contains(u'&')) {
        qsizetype from = 0;
        for (qsizetype at; (at = run.indexOf(term, from, Qt::CaseInsensitive)) >= 0; from = at + term.size()) {
            out += run.mid(from, at - from);
            out += open;
            out += run.mid(at, term.size());
            out += close;
        }
        out += run.mid(from);
        return;
    }

    // Match against the text as shown, each entity counting as its one
    // character, and wrap whole entities of the page's own text.
    QString shown;
    QList<qsizetype> source; // source[k]: where shown[k] starts in run
    shown.reserve(run.size());
    source.reserve(run.size() + 1);
    for (qsizetype i = 0; i < run.size();) {
        char16_t decoded = 0;
        const qsizetype length = run[i] == u'&' ? decodeEntity(run, i, &decoded) : 0;
        source.append(i);
        if (length > 0) {
            shown += QChar(decoded);
            i += length;
        } else {
            shown += run[i];
            ++i;
        }
    }
    source.append(run.size());

    qsizetype from = 0, copied = 0;
    for (qsizetype at; (at = shown.indexOf(term, from, Qt::CaseInsensitive)) >= 0; from = at + term.size()) {
        const qsizetype begin = source[at], end = source[at + term.size()];
        out += run.mid(copied, begin - copied);
        out += open;
        out += run.mid(begin, end - begin);
        out += close;
        copied = end;
    }
    out += run.mid(copied);
}

} // namespace

QString highlight(const QString &html, const QString &term) {
    if (term.isEmpty() || html.isEmpty())
        return html;
    const QStringView page(html);
    QString out;
    out.reserve(html.size() + 64);
    qsizetype i = 0;
    while (i < page.size()) {
        if (page[i] == u'<' && isTagStart(page, i)) {
            qsizetype end = tagEnd(page, i);
            const QStringView raw = rawTextElement(page.mid(i, end - i));
            if (!raw.isEmpty()) {
                // Script and style content is not text: copy it up to the
                // end of its closing tag.
                const QString closing = QStringLiteral("</") + raw.toString();
                const qsizetype closeAt = page.indexOf(closing, end, Qt::CaseInsensitive);
                end = closeAt < 0 ? page.size() : tagEnd(page, closeAt);
            }
            out += page.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype j = i + 1;
        while (j < page.size() && !(page[j] == u'<' && isTagStart(page, j)))
            ++j;
        highlightText(page.mid(i, j - i), term, out);
        i = j;
    }
    return out;
}

} // namespace PageHighlighter
