#pragma once

#include <QString>

namespace PageHighlighter {

// The markup that wraps a highlighted occurrence.
inline constexpr char16_t SpanOpen[] = u"<span style=\"background-color: #FFFF00; font-weight: bold;\">";
inline constexpr char16_t SpanClose[] = u"</span>";

// Wraps every occurrence of term in the text of an HTML fragment in the
// highlight span. Only the text between tags is searched: tags, comments and
// the contents of <script> and <style> are left untouched, and an entity
// counts as the one character it stands for (so "<" finds "&lt;" but never
// the "<" of a tag). Letter case is ignored as in QString::contains with
// Qt::CaseInsensitive, and the page's own text stays inside the span. An
// occurrence never spans a tag. An empty term leaves the fragment unchanged.
QString highlight(const QString &html, const QString &term);

} // namespace PageHighlighter
