#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <memory>

class Hunspell;
class QTextDocument;

// The Hunspell dictionary of one language, with the words the user added to
// it for this run of the program.
class SpellChecker {
public:
    ~SpellChecker();

    // The checker of the program's language (App.currLang: "English" or
    // "Español", letter case aside; any other name is checked as
    // English), made on first use and kept for the run; null when no
    // dictionary for the language is installed.
    static SpellChecker *forLanguage(const QString &language);
    // The folders searched for dictionaries (.aff and .dic files). Setting
    // them drops the checkers made so far.
    static QStringList dictionaryFolders();
    static void setDictionaryFolders(const QStringList &folders);

    // The dictionary's name, for example "en_US".
    QString name() const { return m_name; }
    bool isCorrect(const QString &word) const;
    // The dictionary's corrections of the word: those one edit away first
    // (two neighbouring letters swapped, then one letter inserted, deleted
    // or replaced), then the rest of the dictionary's suggestions.
    QStringList suggestions(const QString &word) const;
    // The order in which the corrections of a word are offered: each
    // correction once, those one edit away first (two neighbouring letters
    // swapped, then one letter inserted, deleted or replaced), then the
    // rest, each group in the order given.
    static QStringList ranked(const QString &word, const QStringList &offered);
    // Accepts the word from now on, until the program ends.
    void addForSession(const QString &word);

    // Whether a word of the text is checked at all: words with digits and
    // abbreviations in capitals (channel codes, "LI 4") are not.
    static bool isChecked(QStringView word);
    // The start and length of each word in the text.
    static QList<std::pair<int, int>> words(const QString &text);

private:
    SpellChecker(const QString &name, std::unique_ptr<Hunspell> hunspell);
    std::string encode(const QString &word, bool *ok) const;
    QString decode(const std::string &bytes) const;

    QString m_name;
    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = true;
    // Each word is looked up once: a long note is checked again at every
    // key press in its paragraph.
    mutable QHash<QString, bool> m_known;
};

// Underlines the words of a text document that the dictionary of its
// language does not know, as the user types. Without a dictionary it marks
// nothing.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit SpellHighlighter(QTextDocument *document);
    // The checker of the language; null when there is no dictionary.
    SpellChecker *checker() const { return SpellChecker::forLanguage(m_language); }
    // Changes the language and marks the text again when it differs.
    void setLanguage(const QString &language);

protected:
    void highlightBlock(const QString &text) override;

private:
    QString m_language;
    QTextCharFormat m_misspelled;
};
