/*
 * Loads the English and Spanish dictionaries from lang.dat, which is Base64 text of an XML
 * document, and keeps the installation's language in currlang.dat, stored as XML, then Base64,
 * then hex digits. Each file is refused before parsing when it is too large or nested too deep.
 * loadLangFilesFromDisk must run first: translate and getLocalizedValue only read the file-level
 * dictionaries it fills. translate falls back from the current language to English and then to the
 * key.
 */
#include "Strings.h"

#include "AppState.h"
#include "Settings.h"
#include "Utilities.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace Strings {

const QString WRONG_DICTIONARY = QStringLiteral("Yo, man... wrong dictionary.  Try English.");

namespace {
QHash<QString, QString> localizedDictEN;
QHash<QString, QString> localizedDictES;

bool isEnglish(const QString &language) { return language.compare(English, Qt::CaseInsensitive) == 0; }
bool isSpanish(const QString &language) { return language.compare(Spanish, Qt::CaseInsensitive) == 0; }

// The file's text, or nothing (ok false) when it cannot be read or is larger
// than the limit; no more than the limit is ever read.
QString readWhole(const QString &path, qint64 limit, bool *ok) {
    *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return QString();
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return QString();
    *ok = true;
    return QString::fromLatin1(bytes);
}

// A known language name in its canonical spelling, or empty.
QString canonicalLanguage(const QString &name) {
    if (isEnglish(name))
        return English;
    if (isSpanish(name))
        return Spanish;
    return QString();
}

// Any failure on the way (unreadable, oversized, too deep, not XML, an unknown language) gives an
// empty string, which the caller turns into English.
QString languageFromFile(const QString &path) {
    bool ok = false;
    const QString digits = readWhole(path, MaxCurrLangFileBytes, &ok);
    if (!ok)
        return QString();
    const QByteArray xml = readObfuscatedXML(digits);
    if (!xmlDepthWithin(xml, MaxXmlDepth))
        return QString();
    return canonicalLanguage(parseLangFromDiskXML(xml));
}
} // namespace

// QXmlStreamReader also ends the loop early on malformed input, which then counts as within depth.
// Example: "<a><b/></a>" reaches depth 2, so with maxDepth 1 the start of b returns false.
bool xmlDepthWithin(const QByteArray &xml, int maxDepth) {
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

// The dictionaries are cleared before any check, so a rejected file leaves both empty instead of
// keeping an earlier load.
void loadLangData(const QByteArray &base64Text) {
    localizedDictEN.clear();
    localizedDictES.clear();

    if (base64Text.size() > MaxLangFileBytes)
        throw LangFileError("the language file is too large");
    const QByteArray xml = QByteArray::fromBase64(base64Text);
    if (!xmlDepthWithin(xml, MaxXmlDepth))
        throw LangFileError("the language file is nested too deeply");
    QDomDocument doc;
    const auto parsed = doc.setContent(xml);
    if (!parsed)
        throw LangFileError("the language file is not a valid XML document");
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw LangFileError("the language file has no root element");

    QHash<QString, QString> *target = nullptr;
    // The root's child elements are languages named by their tag; each of their child elements is
    // one entry whose tag is the key.
    for (QDomNode language = root.firstChild(); !language.isNull(); language = language.nextSibling()) {
        if (!language.isElement())
            continue;
        const QString name = language.nodeName();
        if (isEnglish(name))
            target = &localizedDictEN;
        else if (isSpanish(name))
            target = &localizedDictES;
        for (QDomNode entry = language.firstChild(); !entry.isNull(); entry = entry.nextSibling()) {
            if (!entry.isElement())
                continue;
            if (!target)
                throw LangFileError("the language file names no known language before its first entry");
            const QDomNode first = entry.firstChild();
            // The value is the first child's text; an empty element stores an empty string, and a
            // repeated key keeps its last value.
            target->insert(entry.nodeName(), first.isNull() ? QString() : first.nodeValue());
        }
    }
}

QString perUserFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QString::fromLatin1(Settings::AppFolderName));
}

QString currLangPath() { return QDir(perUserFolder()).filePath(QStringLiteral("currlang.dat")); }

QString loadLangFilesFromDisk() {
    const QString langPath = AppState::getResourcesFolder().filePath(QStringLiteral("lang.dat"));
    QFile langFile(langPath);
    if (!langFile.open(QIODevice::ReadOnly))
        throw LangFileError("the language file \"lang.dat\" cannot be read");
    // Never more than the limit is read, whatever the file's size.
    if (langFile.size() > MaxLangFileBytes)
        throw LangFileError("the language file is too large");
    // One byte past the limit is read so that loadLangData refuses a file that grew since the size
    // check.
    loadLangData(langFile.read(MaxLangFileBytes + 1));

    const QString folder = perUserFolder();
    Utilities::makePrivateFolder(folder);

    const QString path = currLangPath();
    // A file is made only when it is missing and the folder exists; otherwise nothing is written
    // and a missing file reads as empty below, giving English.
    if (!QFileInfo::exists(path) && QFileInfo(folder).isDir()) {
        // An older installation kept the file in the working directory.
        QString language = languageFromFile(QDir::current().filePath(QStringLiteral("currlang.dat")));
        if (language.isEmpty())
            language = English;
        // Written whole or not at all: the file is never written again, so a
        // half-written one would cost the user his language for good.
        if (!Utilities::writeFileWhole(path, createObfuscatedXMLDoc(language).toLatin1())) {
            // A full disk, say: this run keeps the language all the same, and
            // the next start tries again.
            if (AppState *app = AppState::instance())
                app->debugLog(QStringLiteral("Cannot write the language file ") + path);
            return language;
        }
    } else {
        Utilities::makePrivateFile(path);
    }

    const QString language = languageFromFile(path);
    return language.isEmpty() ? English : language;
}

// Any language other than Spanish, an unknown name included, looks in the English dictionary.
QString getLocalizedValue(const QString &key, const QString &language) {
    const QHash<QString, QString> &dict = isSpanish(language) ? localizedDictES : localizedDictEN;
    const auto it = dict.constFind(key);
    return it == dict.constEnd() ? WRONG_DICTIONARY : it.value();
}

// Example: a key that the Spanish dictionary lacks but the English one has returns the English
// text; missing from both, the key itself comes back. The sentinel check ignores case.
QString translate(const QString &key) {
    QString first = getLocalizedValue(key, AppState::currLanguage());
    if (first.compare(WRONG_DICTIONARY, Qt::CaseInsensitive) != 0)
        return first;
    QString english = getLocalizedValue(key, English);
    if (english.compare(WRONG_DICTIONARY, Qt::CaseInsensitive) != 0)
        return english;
    return key;
}

// Every character of the Base64 text, line breaks included, becomes exactly
// two hexadecimal digits, so the reader's pairs always line up.
QString createObfuscatedXMLDoc(const QString &language) {
    // The language is stored as the text of a single Base element; the document's text is
    // Base64-encoded in 76-character lines, and each character of that becomes two uppercase hex
    // digits.
    QDomDocument doc;
    QDomElement base = doc.createElement(QStringLiteral("Base"));
    doc.appendChild(base);
    base.appendChild(doc.createTextNode(language));
    const QByteArray xml = doc.toString(-1).toUtf8();
    return QString::fromLatin1(Utilities::EncodeBase64(xml, 76).toHex().toUpper());
}

QByteArray readObfuscatedXML(const QString &digits) {
    QByteArray chars;
    chars.reserve(digits.size() / 2);
    // Pairs that are not hex are skipped and a trailing odd digit is ignored; fromBase64 in its
    // default mode then skips the decoded CR LF line breaks.
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        bool ok = false;
        const int code = digits.mid(i, 2).toInt(&ok, 16);
        if (ok)
            chars += char(code);
    }
    return QByteArray::fromBase64(chars);
}

QString parseLangFromDiskXML(const QByteArray &xml) {
    QDomDocument doc;
    if (!doc.setContent(xml))
        return QString();
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        return QString();
    // Only the root's first child is read: for a root holding plain text it is that text; a first
    // child that is an element gives an empty value.
    const QDomNode first = root.firstChild();
    return first.isNull() ? QString() : first.nodeValue();
}

const QString &EULA() {
    // Read once from the Qt resource on the first call; a missing resource gives an empty text for
    // the rest of the run.
    static const QString text = [] {
        QFile file(QStringLiteral(":/tessaly/eula_en.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

const QString &LICENSE_AGREEMENT() {
    static const QString text = QStringLiteral("Tessaly\u2122 License Agreement");
    return text;
}

const QHash<QString, QString> &dictionary(const QString &language) {
    return isSpanish(language) ? localizedDictES : localizedDictEN;
}

} // namespace Strings
