// langgen: builds the language file "lang.dat" from its readable source.
//
//   langgen SOURCE.xml OUTPUT.dat
//
// The source is an XML document whose root holds one element per language,
// "English" or "Español", each holding one element per text, named by the
// text's key. An entry either holds its text directly or names a file beside
// the source with file="NAME" (used for the long licence texts), whose UTF-8
// content becomes the text.
//
// The output is the Base64 text, on one line, of a compact UTF-8 XML
// document of the same shape in which every entry holds its text as a
// single text child. The document has no XML declaration and no whitespace
// between elements, so the first child of the document is the root and
// every child of a language element is an entry.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Entry {
    QString key;
    QString text;
};

struct Language {
    QString name;
    std::vector<Entry> entries;
};

// A failure with the message to show; langgen stops at the first one.
struct Failure {
    QString message;
};

const QString kEnglish = QStringLiteral("English");
const QString kSpanish = QStringLiteral("Espa\u00F1ol");

// Keys are English phrases in upper case with every other character
// replaced by "_", at most 80 characters long.
bool isValidKey(const QString &key) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9_]{1,80}$"));
    return pattern.match(key).hasMatch();
}

// Characters that XML 1.0 cannot carry, even escaped.
std::optional<qsizetype> firstForbiddenCharacter(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            return i;
    }
    return std::nullopt;
}

QString where(const QString &source, const QXmlStreamReader &xml) {
    return QStringLiteral("%1:%2:%3")
        .arg(QDir::toNativeSeparators(source))
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

QString readTextFile(const QString &path) {
    QFile file(path);
    if (!file.exists())
        throw Failure{QStringLiteral("the text file %1 does not exist").arg(QDir::toNativeSeparators(path))};
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{
            QStringLiteral("cannot read the text file %1: %2").arg(QDir::toNativeSeparators(path), file.errorString())};
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw Failure{QStringLiteral("the text file %1 is not valid UTF-8").arg(QDir::toNativeSeparators(path))};
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // XML turns line ends into line feeds; texts from files get the same.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

Entry readEntry(QXmlStreamReader &xml, const QString &source, const QDir &folder) {
    Entry entry;
    entry.key = xml.name().toString();
    if (!isValidKey(entry.key))
        throw Failure{QStringLiteral("%1: \"%2\" is no valid key (upper-case letters, digits and \"_\", at most 80)")
                          .arg(where(source, xml), entry.key)};

    QString fileName;
    bool hasFile = false;
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
        if (attribute.name() == QLatin1String("file") && attribute.namespaceUri().isEmpty()) {
            fileName = attribute.value().toString();
            hasFile = true;
        } else {
            throw Failure{QStringLiteral("%1: entry %2 has an unknown attribute \"%3\"")
                              .arg(where(source, xml), entry.key, attribute.qualifiedName().toString())};
        }
    }

    const QString position = where(source, xml);
    const QString inlineText = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml.error() == QXmlStreamReader::UnexpectedElementError)
        throw Failure{QStringLiteral("%1: entry %2 may hold only text, no elements").arg(position, entry.key)};
    if (xml.hasError())
        throw Failure{QStringLiteral("%1: %2").arg(where(source, xml), xml.errorString())};

    if (hasFile) {
        if (fileName.isEmpty())
            throw Failure{QStringLiteral("%1: entry %2 has an empty file name").arg(position, entry.key)};
        if (!inlineText.trimmed().isEmpty())
            throw Failure{QStringLiteral("%1: entry %2 names a file and holds text as well").arg(position, entry.key)};
        try {
            entry.text = readTextFile(folder.filePath(fileName));
        } catch (const Failure &failure) {
            throw Failure{QStringLiteral("%1: entry %2: %3").arg(position, entry.key, failure.message)};
        }
    } else {
        entry.text = inlineText;
    }

    if (const auto at = firstForbiddenCharacter(entry.text))
        throw Failure{QStringLiteral("%1: the text of %2 holds the control character U+%3, which XML cannot carry")
                          .arg(position, entry.key)
                          .arg(entry.text.at(*at).unicode(), 4, 16, QLatin1Char('0'))};
    return entry;
}

// Fails on whitespace-free text where only elements belong.
void rejectStrayText(const QXmlStreamReader &xml, const QString &source, const QString &inside) {
    if (xml.isCharacters() && !xml.isWhitespace())
        throw Failure{QStringLiteral("%1: unexpected text \"%2\" inside %3")
                          .arg(where(source, xml), xml.text().toString().trimmed().left(40), inside)};
}

std::vector<Language> readSource(const QString &source) {
    QFile file(source);
    if (!file.exists())
        throw Failure{QStringLiteral("the source %1 does not exist").arg(QDir::toNativeSeparators(source))};
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{
            QStringLiteral("cannot read the source %1: %2").arg(QDir::toNativeSeparators(source), file.errorString())};
    const QDir folder = QFileInfo(source).absoluteDir();

    QXmlStreamReader xml(&file);
    std::vector<Language> languages;

    if (!xml.readNextStartElement()) {
        if (xml.hasError())
            throw Failure{QStringLiteral("%1: %2").arg(where(source, xml), xml.errorString())};
        throw Failure{QStringLiteral("%1 holds no root element").arg(QDir::toNativeSeparators(source))};
    }
    const QString rootName = xml.name().toString();

    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement())
            break; // end of the root
        rejectStrayText(xml, source, rootName);
        if (!xml.isStartElement())
            continue; // comments, whitespace
        Language language;
        language.name = xml.name().toString();
        if (language.name != kEnglish && language.name != kSpanish)
            throw Failure{QStringLiteral("%1: unknown language \"%2\"; the languages are %3 and %4")
                              .arg(where(source, xml), language.name, kEnglish, kSpanish)};
        QHash<QString, bool> seen;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement())
                break; // end of the language
            rejectStrayText(xml, source, language.name);
            if (!xml.isStartElement())
                continue;
            const QString position = where(source, xml);
            Entry entry = readEntry(xml, source, folder);
            if (seen.contains(entry.key))
                throw Failure{QStringLiteral("%1: %2 appears twice in %3").arg(position, entry.key, language.name)};
            seen.insert(entry.key, true);
            language.entries.push_back(std::move(entry));
        }
        languages.push_back(std::move(language));
    }
    // Reads past the root so that anything malformed after it is reported.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        throw Failure{QStringLiteral("%1: %2").arg(where(source, xml), xml.errorString())};
    return languages;
}

// Keys that one language has and the other lacks fall back to English or to
// the key itself at run time; worth a warning, not a failed build.
void warnAboutGaps(const std::vector<Language> &languages) {
    QHash<QString, QStringList> keysByLanguage;
    for (const Language &language : languages) {
        for (const Entry &entry : language.entries)
            keysByLanguage[language.name].append(entry.key);
    }
    for (const QString &name : {kEnglish, kSpanish}) {
        const QString &other = name == kEnglish ? kSpanish : kEnglish;
        for (const QString &key : keysByLanguage.value(name)) {
            if (!keysByLanguage.value(other).contains(key))
                std::fprintf(stderr, "langgen: warning: %s has no text for %s\n", qPrintable(other), qPrintable(key));
        }
    }
}

QByteArray documentBytes(const std::vector<Language> &languages) {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(false);
    writer.writeStartElement(QStringLiteral("Languages"));
    for (const Language &language : languages) {
        writer.writeStartElement(language.name);
        for (const Entry &entry : language.entries) {
            if (entry.text.isEmpty()) {
                writer.writeEmptyElement(entry.key);
            } else {
                writer.writeStartElement(entry.key);
                writer.writeCharacters(entry.text);
                writer.writeEndElement();
            }
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    if (writer.hasError())
        throw Failure{QStringLiteral("cannot serialise the language document")};
    return bytes;
}

void writeOutput(const QString &path, const QByteArray &content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure{QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString())};
    file.write(content);
    if (!file.commit())
        throw Failure{QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString())};
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: langgen SOURCE.xml OUTPUT.dat\n"
                             "Builds the Base64 language file from its XML source.\n");
        return 2;
    }
    try {
        const std::vector<Language> languages = readSource(args.at(1));
        warnAboutGaps(languages);
        writeOutput(args.at(2), documentBytes(languages).toBase64());
    } catch (const Failure &failure) {
        std::fprintf(stderr, "langgen: error: %s\n", qPrintable(failure.message));
        return 1;
    }
    return 0;
}
