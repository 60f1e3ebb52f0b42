#include "SpellChecker.h"

#include "Strings.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

#include <map>

namespace {

QStringList g_folders = {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
                         QStringLiteral("/usr/share/myspell/dicts")};

std::map<QString, std::unique_ptr<SpellChecker>> &checkers() {
    static std::map<QString, std::unique_ptr<SpellChecker>> made;
    return made;
}

// The dictionaries that serve a language, best first. The program's
// language is "English" or "Español" (letter case aside); anything else
// is checked as English, the language the program falls back to.
QStringList dictionaryNames(const QString &language) {
    if (language.compare(Strings::Spanish, Qt::CaseInsensitive) == 0)
        return {QStringLiteral("es_ES"), QStringLiteral("es_MX"), QStringLiteral("es")};
    return {QStringLiteral("en_US"), QStringLiteral("en_GB"), QStringLiteral("en")};
}

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c.isMark(); }
bool isApostrophe(QChar c) { return c == u'\'' || c == u'\u2019'; }

// How far a suggestion is from the misspelled word: two neighbouring letters
// swapped (0), one letter inserted, deleted or replaced (1), or anything
// else (2), such as a word split in two. The dictionary gives its
// suggestions the word's capitals, so letter case counts only where it is
// all that differs ("chinese", "Chinese": one letter replaced).
int editDistanceClass(const QString &word, const QString &suggestion) {
    const QString a = word.toLower();
    const QString b = suggestion.toLower();
    for (const QChar c : b)
        if (!isWordCharacter(c) && !isApostrophe(c))
            return 2;
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    if (n == m) {
        qsizetype first = 0;
        while (first < n && a[first] == b[first])
            ++first;
        if (first == n)
            return 1;
        qsizetype last = n - 1;
        while (a[last] == b[last])
            --last;
        if (first == last)
            return 1;
        if (last == first + 1 && a[first] == b[last] && a[last] == b[first])
            return 0;
        return 2;
    }
    if (qAbs(n - m) != 1)
        return 2;
    // One letter more in the longer one: the rest must match around it.
    const QString &longer = n > m ? a : b;
    const QString &shorter = n > m ? b : a;
    qsizetype i = 0;
    while (i < shorter.size() && shorter[i] == longer[i])
        ++i;
    return QStringView(shorter).mid(i) == QStringView(longer).mid(i + 1) ? 1 : 2;
}

} // namespace

SpellChecker::SpellChecker(const QString &name, std::unique_ptr<Hunspell> hunspell)
    : m_name(name), m_hunspell(std::move(hunspell)) {
    m_utf8 =
        QString::fromStdString(m_hunspell->get_dict_encoding()).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) ==
        0;
}

SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::dictionaryFolders() { return g_folders; }

void SpellChecker::setDictionaryFolders(const QStringList &folders) {
    g_folders = folders;
    checkers().clear();
}

SpellChecker *SpellChecker::forLanguage(const QString &language) {
    const QString key = language.toLower();
    auto &made = checkers();
    if (auto it = made.find(key); it != made.end())
        return it->second.get();

    std::unique_ptr<SpellChecker> checker;
    for (const QString &name : dictionaryNames(language)) {
        for (const QString &folder : std::as_const(g_folders)) {
            const QDir dir(folder);
            const QString aff = dir.filePath(name + QStringLiteral(".aff"));
            const QString dic = dir.filePath(name + QStringLiteral(".dic"));
            if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
                continue;
            auto hunspell =
                std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
            checker.reset(new SpellChecker(name, std::move(hunspell)));
            break;
        }
        if (checker)
            break;
    }
    // A language without a dictionary is remembered too: it is not looked
    // for again at every opening of the editor.
    SpellChecker *result = checker.get();
    made[key] = std::move(checker);
    return result;
}

std::string SpellChecker::encode(const QString &word, bool *ok) const {
    if (m_utf8) {
        *ok = true;
        return word.toStdString();
    }
    QStringEncoder encoder(m_hunspell->get_dict_encoding().c_str());
    if (!encoder.isValid()) {
        *ok = false;
        return {};
    }
    const QByteArray bytes = encoder.encode(word);
    *ok = !encoder.hasError();
    return bytes.toStdString();
}

QString SpellChecker::decode(const std::string &bytes) const {
    if (m_utf8)
        return QString::fromStdString(bytes);
    QStringDecoder decoder(m_hunspell->get_dict_encoding().c_str());
    return decoder.isValid() ? QString(decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size()))))
                             : QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

bool SpellChecker::isCorrect(const QString &word) const {
    if (const auto it = m_known.constFind(word); it != m_known.constEnd())
        return *it;
    bool ok = false;
    const std::string bytes = encode(word, &ok);
    // A word the dictionary cannot even spell in its own encoding is not
    // one of its words.
    const bool correct = ok && m_hunspell->spell(bytes);
    m_known.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word) const {
    bool ok = false;
    const std::string bytes = encode(word, &ok);
    if (!ok)
        return {};
    QStringList offered;
    for (const std::string &suggestion : m_hunspell->suggest(bytes))
        offered << decode(suggestion);
    // Hunspell's list is capped and does not always rank the obvious
    // correction high ("The" for "Teh" came twelfth): its swaps of two
    // neighbouring letters are looked up here as well.
    for (qsizetype i = 0; i + 1 < word.size(); ++i) {
        // Halves of one character beyond the first plane stay together.
        if (word[i] == word[i + 1] || word[i].isSurrogate() || word[i + 1].isSurrogate())
            continue;
        QString swapped = word;
        std::swap(swapped[i], swapped[i + 1]);
        if (!offered.contains(swapped) && isCorrect(swapped))
            offered << swapped;
    }
    return ranked(word, offered);
}

QStringList SpellChecker::ranked(const QString &word, const QStringList &offered) {
    QList<QStringList> groups(3);
    QSet<QString> seen;
    for (const QString &suggestion : offered) {
        if (seen.contains(suggestion))
            continue;
        seen.insert(suggestion);
        groups[editDistanceClass(word, suggestion)] << suggestion;
    }
    return groups[0] + groups[1] + groups[2];
}

void SpellChecker::addForSession(const QString &word) {
    bool ok = false;
    const std::string bytes = encode(word, &ok);
    if (ok)
        m_hunspell->add(bytes);
    // Accepted even when the dictionary's encoding cannot hold it.
    m_known.insert(word, true);
}

bool SpellChecker::isChecked(QStringView word) {
    bool allCapitals = true;
    int letters = 0;
    for (QChar c : word) {
        if (c.isDigit())
            return false;
        if (c.isLetter()) {
            ++letters;
            if (!c.isUpper())
                allCapitals = false;
        }
    }
    return letters > 0 && !(allCapitals && letters > 1);
}

QList<std::pair<int, int>> SpellChecker::words(const QString &text) {
    QList<std::pair<int, int>> found;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        if (!isWordCharacter(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n) {
            if (isWordCharacter(text[i]))
                ++i;
            // An apostrophe inside a word belongs to it ("don't").
            else if (isApostrophe(text[i]) && i + 1 < n && isWordCharacter(text[i + 1]))
                i += 2;
            else
                break;
        }
        found.append({start, i - start});
    }
    return found;
}

SpellHighlighter::SpellHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {
    m_misspelled.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_misspelled.setUnderlineColor(QColor(0xE0, 0x20, 0x20));
}

void SpellHighlighter::setLanguage(const QString &language) {
    if (language == m_language)
        return;
    m_language = language;
    rehighlight();
}

void SpellHighlighter::highlightBlock(const QString &text) {
    SpellChecker *spelling = checker();
    if (!spelling)
        return;
    for (const auto &[start, length] : SpellChecker::words(text)) {
        const QString word = text.mid(start, length);
        if (SpellChecker::isChecked(word) && !spelling->isCorrect(word))
            setFormat(start, length, m_misspelled);
    }
}
