#include "SpellChecker.h"
#include "Strings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The order of spelling corrections without windows: the ranking of a list
// as offered (each correction once; swaps of two neighbouring letters, then
// the other one-edit corrections, then the rest), and a small dictionary of
// our own whose replacement table lists a one-edit word before the swap. The
// end-to-end rows over the system's dictionaries are in tst_notes_spelling.
class TestSpellChecker : public QObject {
    Q_OBJECT
    const QStringList systemFolders = SpellChecker::dictionaryFolders();

private slots:
    void cleanup() { SpellChecker::setDictionaryFolders(systemFolders); }

    void ranked_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("expected");

        // clang-format off
        QTest::newRow("swap before one-edit words offered first") << "Teh" << QStringList{"Ten", "Tea", "The", "Eh"} << QStringList{"The", "Ten", "Tea", "Eh"};
        QTest::newRow("one edit before the rest") << "needel" << QStringList{"need el", "kneed", "needed", "needle"} << QStringList{"needle", "needed", "need el", "kneed"};
        QTest::newRow("insert, delete, replace keep their order") << "cof" << QStringList{"of", "coif", "cod", "cog"} << QStringList{"of", "coif", "cod", "cog"};
        QTest::newRow("letter case alone is one edit") << "chinese" << QStringList{"Chinese's", "Chinese"} << QStringList{"Chinese", "Chinese's"};
        QTest::newRow("apostrophe inserted is one edit") << "dont" << QStringList{"do nt", "don't"} << QStringList{"don't", "do nt"};
        QTest::newRow("a word split in two is the rest") << "alot" << QStringList{"a lot", "allot", "slot"} << QStringList{"allot", "slot", "a lot"};
        QTest::newRow("two letters apart are the rest") << "wheezng" << QStringList{"whizzing", "wheezing"} << QStringList{"wheezing", "whizzing"};
        QTest::newRow("a swap offered twice is offered once") << "Teh" << QStringList{"The", "Ten", "The"} << QStringList{"The", "Ten"};
        QTest::newRow("each correction once, in every group") << "needel" << QStringList{"kneed", "needed", "needle", "kneed", "needed", "needle"} << QStringList{"needle", "needed", "kneed"};
        QTest::newRow("words that differ in letter case are both kept") << "polsh" << QStringList{"polish", "Polish"} << QStringList{"polish", "Polish"};
        QTest::newRow("a swap is of neighbouring letters only") << "tac" << QStringList{"cat", "tab"} << QStringList{"tab", "cat"};
        QTest::newRow("a swap puts each letter where the other was") << "Teh" << QStringList{"Tae", "The", "Ten"} << QStringList{"The", "Ten", "Tae"};
        QTest::newRow("nothing offered") << "xyzzy" << QStringList{} << QStringList{};
        // clang-format on
    }
    void ranked() {
        QFETCH(QString, word);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, expected);
        QCOMPARE(SpellChecker::ranked(word, offered), expected);
    }

    // The dictionary's replacement table turns "hte" into "he" (one letter
    // deleted), which Hunspell lists before its swap "the"; "hate" (one
    // letter inserted) it lists after it. The swap still comes first, and no
    // correction is offered twice.
    void swapFirstFromOwnDictionary() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const auto write = [&](const QString &name, const QByteArray &text) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        QVERIFY(write("en_US.aff", "SET UTF-8\nTRY etahoinsrdlucmfwypvbgkjqxz\nREP 1\nREP ht h\n"));
        QVERIFY(write("en_US.dic", "4\nhe\nthe\nhate\nhat\n"));
        SpellChecker::setDictionaryFolders({folder.path()});
        SpellChecker *checker = SpellChecker::forLanguage(Strings::English);
        QVERIFY(checker);
        QVERIFY(!checker->isCorrect("hte"));
        const QStringList offered = checker->suggestions("hte");
        QVERIFY2(offered.size() >= 3, qPrintable(offered.join(", ")));
        QCOMPARE(offered.first(), QString("the"));
        QVERIFY(offered.indexOf("he") < offered.indexOf("hate"));
        QCOMPARE(QSet<QString>(offered.begin(), offered.end()).size(), offered.size());
    }
};

TESSALY_TEST_MAIN(TestSpellChecker)
#include "tst_spellchecker.moc"
