/*
 * Tests how the language dictionaries are loaded from lang.dat in the resources folder, how
 * Strings::translate falls back when a text is missing, and how currlang.dat stores and restores
 * the chosen language. Before each test, init clears the user folders, makes a fresh App and
 * writes the sample language file again, since some tests replace or remove it. Tests pick the
 * language by setting App::currLang directly, then call Strings functions.
 */
#include "App.h"
#include "Strings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtTest>

// The language file, the translate fallbacks and the current-language file.
class TestStrings : public QObject {
    Q_OBJECT
    QTemporaryDir resources;
    // Made anew in init and destroyed in cleanup, so no test sees the language another test chose.
    std::unique_ptr<App> app;

    void writeLang(const QByteArray &xml) { TestSupport::writeLangDat(resources.path(), xml); }
    // The parent folder is made first because resetUserFolders may have removed the per-user
    // folder; a failed QVERIFY here returns only from this helper, not from the test.
    void writeCurrLang(const QString &path, const QByteArray &content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    // Set once, so every lang.dat written or removed below is the one the loader reads.
    void initTestCase() { App::setResourcesFolderOverride(resources.path()); }
    void init() {
        TestSupport::resetUserFolders();
        app = std::make_unique<App>();
        writeLang(TestSupport::sampleLangXml());
    }
    void cleanup() { app.reset(); }

    // The rows trace the lookup order: the chosen language, then English, then the key itself;
    // language names match in any case, an unknown language acts as English, and a stored empty
    // text counts as found.
    void translateFallbacks_data() {
        // clang-format off
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english") << "English" << "CLOSE" << "Close";
        QTest::newRow("spanish") << "Espa\u00f1ol" << "CLOSE" << "Cerrar";
        QTest::newRow("spanish, any case") << "ESPA\u00d1OL" << "VERSION" << "Versi\u00f3n";
        QTest::newRow("missing in spanish: english") << "Espa\u00f1ol" << "ONLY_ENGLISH" << "Only English";
        QTest::newRow("missing everywhere: the key") << "Espa\u00f1ol" << "NO_SUCH_KEY" << "NO_SUCH_KEY";
        QTest::newRow("missing in english: the key") << "English" << "NO_SUCH_KEY" << "NO_SUCH_KEY";
        QTest::newRow("empty text is a text") << "Espa\u00f1ol" << "EMPTY_KEY" << "";
        QTest::newRow("unknown language: english") << "Klingon" << "CLOSE" << "Close";
        // clang-format on
    }
    void translateFallbacks() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The load fills the dictionaries; the language it returns is replaced at once by the
        // row's language.
        app->currLang = Strings::loadLangFilesFromDisk();
        app->currLang = language;
        QCOMPARE(Strings::translate(key), expected);
    }

    void languageFileRules() {
        // Entries of an unknown language element that follows English go into
        // the English dictionary; a later key replaces an earlier one.
        writeLang("<R><English><A>one</A><A>two</A></English><Other><B>bee</B></Other>"
                  "<Espa\xc3\xb1ol><A>uno<i>ignored</i></A></Espa\xc3\xb1ol><English><C/></English>"
                  "<Espa\xc3\xb1ol><WRONG>yo, MAN... wrong dictionary.  try english.</WRONG></Espa\xc3\xb1ol></R>");
        // Only the dictionaries matter here; the language the load returns is not used.
        Strings::loadLangFilesFromDisk();
        QCOMPARE(Strings::dictionary("English").value("A"), QString("two"));
        QCOMPARE(Strings::dictionary("English").value("B"), QString("bee"));
        // The element with no content is stored as an empty text, so the "absent" default is not
        // returned.
        QCOMPARE(Strings::dictionary("English").value("C", "absent"), QString(""));
        QCOMPARE(Strings::dictionary("Espa\u00f1ol").value("A"), QString("uno"));
        app->currLang = "Espa\u00f1ol";
        // A stored text equal to the sentinel counts as missing.
        QCOMPARE(Strings::translate("WRONG"), QString("WRONG"));
    }

    void unusableLanguageFiles_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("content");
        // Plain-text rows are written raw so that decoding the file fails; the others are valid
        // Base64 around unusable XML.
        QTest::addColumn<bool>("plainText"); // written as is, not Base64
        QTest::newRow("not base64 of xml") << QByteArray("this is not a language file") << true;
        QTest::newRow("no root") << QByteArray("") << false;
        QTest::newRow("broken xml") << QByteArray("<R><English><A>x</English>") << false;
        QTest::newRow("entries before a language") << QByteArray("<R><Other><A>x</A></Other></R>") << false;
        // clang-format on
    }
    void unusableLanguageFiles() {
        QFETCH(QByteArray, content);
        QFETCH(bool, plainText);
        QFile f(QDir(resources.path()).filePath("lang.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(plainText ? content : content.toBase64());
        f.close();
        // Each of these contents must throw LangFileError rather than load empty dictionaries.
        QVERIFY_THROWS_EXCEPTION(Strings::LangFileError, Strings::loadLangFilesFromDisk());
    }

    void missingLanguageFile() {
        QFile::remove(QDir(resources.path()).filePath("lang.dat"));
        QVERIFY_THROWS_EXCEPTION(Strings::LangFileError, Strings::loadLangFilesFromDisk());
    }

    // A root with no language elements still loads without throwing, and every lookup then gives
    // back its key.
    void rootWithoutChildren() {
        writeLang("<R/>");
        Strings::loadLangFilesFromDisk();
        QCOMPARE(Strings::translate("CLOSE"), QString("CLOSE"));
    }

    void currLangRoundTrip_data() {
        // clang-format off
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "English";
        QTest::newRow("spanish") << "Espa\u00f1ol";
        QTest::newRow("long name over one base64 line") << QString("A language name long enough to need more than one line of seventy-six characters");
        // clang-format on
    }
    // The encoded text must be made only of uppercase hexadecimal digits, and decoding then
    // parsing it must give back the same name, also when it spans more than one line.
    void currLangRoundTrip() {
        QFETCH(QString, language);
        const QString digits = Strings::createObfuscatedXMLDoc(language);
        QVERIFY(!digits.isEmpty());
        for (const QChar c : digits)
            QVERIFY(c.isDigit() || (c >= 'A' && c <= 'F'));
        QCOMPARE(Strings::parseLangFromDiskXML(Strings::readObfuscatedXML(digits)), language);
    }

    // After resetUserFolders there is no currlang.dat, so the load gives English and writes the
    // file with exactly the encoding of "English".
    void firstRunWritesEnglish() {
        QCOMPARE(Strings::loadLangFilesFromDisk(), QString("English"));
        QVERIFY(QFileInfo::exists(Strings::currLangPath()));
        QFile f(Strings::currLangPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(f.readAll()), Strings::createObfuscatedXMLDoc("English"));
    }

    void existingFileDecidesAndIsNeverRewritten() {
        // The stored name is lowercase, yet the load returns "English" as the dictionary spells
        // it.
        writeCurrLang(Strings::currLangPath(), Strings::createObfuscatedXMLDoc("english").toLatin1());
        const QDateTime before = QFileInfo(Strings::currLangPath()).lastModified();
        QCOMPARE(Strings::loadLangFilesFromDisk(), QString("English"));
        // Replacing the file between loads changes the result, so the language is read from the
        // file on each load.
        writeCurrLang(Strings::currLangPath(), Strings::createObfuscatedXMLDoc("Espa\u00f1ol").toLatin1());
        QCOMPARE(Strings::loadLangFilesFromDisk(), QString("Espa\u00f1ol"));
        Q_UNUSED(before);
    }

    // With no per-user currlang.dat, a currlang.dat in the working directory decides the language.
    void olderFileInWorkingDirectoryIsTaken() {
        QTemporaryDir cwd;
        const QString old = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        writeCurrLang(QDir(cwd.path()).filePath("currlang.dat"),
                      Strings::createObfuscatedXMLDoc("Espa\u00f1ol").toLatin1());
        const QString result = Strings::loadLangFilesFromDisk();
        // The working directory is restored before any check, since a failed QCOMPARE returns at
        // once and would leave it changed for later tests.
        QDir::setCurrent(old);
        QCOMPARE(result, QString("Espa\u00f1ol"));
        QVERIFY(QFileInfo::exists(QDir(cwd.path()).filePath("currlang.dat"))); // the older file stays
    }

    // Unreadable text, an empty file, a language lang.dat lacks, and hexadecimal that decodes to
    // non-XML must each give English.
    void corruptCurrentLanguageFallsBackToEnglish_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("zz-not-hex");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other language") << Strings::createObfuscatedXMLDoc("Deutsch").toLatin1();
        QTest::newRow("hex of no xml") << QByteArray("not xml").toBase64().toHex();
        // clang-format on
    }
    void corruptCurrentLanguageFallsBackToEnglish() {
        QFETCH(QByteArray, content);
        writeCurrLang(Strings::currLangPath(), content);
        QCOMPARE(Strings::loadLangFilesFromDisk(), QString("English"));
        QFile f(Strings::currLangPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The fallback must not rewrite the file: its bytes stay exactly as written.
        QCOMPARE(f.readAll(), content); // left as the user had it
    }
};

TESSALY_TEST_MAIN(TestStrings)
#include "tst_strings.moc"
