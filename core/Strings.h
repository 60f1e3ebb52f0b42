#pragma once

#include <QHash>
#include <QString>

#include <stdexcept>

// Localised user-interface texts, English and Spanish, from "lang.dat", and
// the installation's language from "currlang.dat" in the per-user folder.
namespace Strings {

// Thrown when the language file cannot be used; start-up shows the message.
class LangFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline const QString English = QStringLiteral("English");
inline const QString Spanish = QStringLiteral("Espa\u00f1ol");

// The sentinel for a key that a dictionary lacks.
extern const QString WRONG_DICTIONARY;

// Fills both dictionaries from "lang.dat" in the resource folder, makes sure
// that "currlang.dat" exists, and returns the installation's language.
// Throws LangFileError when "lang.dat" is missing or unreadable. A
// "currlang.dat" that cannot be read, or that names another language, gives
// English.
QString loadLangFilesFromDisk();

// Bounds of the two files: anything larger or nested deeper is refused
// before it is parsed, so that no file can stall or exhaust the start-up.
constexpr qint64 MaxLangFileBytes = 4 * 1024 * 1024;
constexpr qint64 MaxCurrLangFileBytes = 64 * 1024;
constexpr int MaxXmlDepth = 32;

// Whether the XML's elements nest at most maxDepth deep. Stops reading at
// the first element below that depth; text that is no XML at all passes, for
// the parser to refuse.
bool xmlDepthWithin(const QByteArray &xml, int maxDepth);

// Loads the dictionaries from the text of a "lang.dat" file.
void loadLangData(const QByteArray &base64Text);

QString translate(const QString &key);
QString getLocalizedValue(const QString &key, const QString &language);

// The three layers of "currlang.dat": XML, Base64, hexadecimal digits.
QString createObfuscatedXMLDoc(const QString &language);
QByteArray readObfuscatedXML(const QString &digits);
// Empty when the text is no XML document with a root element holding text.
QString parseLangFromDiskXML(const QByteArray &xml);

// The per-user folder and its "currlang.dat".
QString perUserFolder();
QString currLangPath();

const QString &EULA();
const QString &LICENSE_AGREEMENT();

// Dictionaries, for tests.
const QHash<QString, QString> &dictionary(const QString &language);

} // namespace Strings
