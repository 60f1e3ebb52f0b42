#include "App.h"
#include "Settings.h"
#include "Strings.h"
#include "Database.h"
#include "InstallationId.h"
#include "UsageStats.h"
#include "WebServiceSettings.h"
#include "DebugLogOn.h"
#include "TestHttpsServer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QtTest>

using TestSupport::TestHttpsServer;

namespace {
// The deadline of a stage whose peer never answers, so that the test waits
// for it to pass...
constexpr int HastyMs = 1500;
// ... and of every stage that is answered: an answer on its way is never cut
// short by a loaded machine's slow handshakes and key derivations.
constexpr int PatientMs = 60000;
// How long a test waits for a sending to end: far beyond the hasty deadlines
// and short of the patient ones, so that only a deadline not kept (or a wait
// for one that should not be waited out) runs into it.
constexpr int FarMs = 30000;
const QString AppName = QStringLiteral("Tessaly");
const QString LicenseId = QStringLiteral("5f1e7c2a-9d0b-4e6f-8a3c-2b7d9e1f0a4c");
const QByteArray Challenge = "Q7x!k2Lm9Z";
const QString ChallengeToken = QStringLiteral("583777748134323648388428867829");

struct Row {
    qint64 id;
    QString start;
    QVariant stop; // null while open
    bool operator==(const Row &other) const {
        return id == other.id && start == other.start && stop.isNull() == other.stop.isNull() &&
               stop.toString() == other.stop.toString();
    }
};

// Found by argument-dependent lookup when a comparison of rows fails.
char *toString(const Row &row) {
    return QTest::toString(QStringLiteral("(%1, %2, %3)")
                               .arg(row.id)
                               .arg(row.start, row.stop.isNull() ? QStringLiteral("NULL") : row.stop.toString()));
}

QByteArray key() { return QByteArray(Settings::DatabaseKey); }

QStringList captured;
QtMessageHandler previousHandler = nullptr;
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    captured.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

// The usage records: "stat.dat" over a run's life, and the sending when the
// main window closes, against a real HTTPS peer.
class TestOnlineStats : public QObject {
    Q_OBJECT
    App app;
    TestSupport::TestCertificates certs;
    TestHttpsServer server;
    TestHttpsServer untrusted;

    static QString statPath() { return UsageStats::statsPath(AppName); }

    // The stages whose peer never answers get the hasty deadline.
    enum Hang { NoStageHangs = 0, TokenHangs = 1, PostHangs = 2 };
    WebServiceSettings settingsFor(quint16 port, int hangs = NoStageHangs) const {
        WebServiceSettings settings = WebServiceSettings::defaults();
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.extraCaCertificates = {certs.ca};
        settings.connectionCheckTimeoutMs = PatientMs;
        settings.tokenTimeoutMs = (hangs & TokenHangs) ? HastyMs : PatientMs;
        settings.postTimeoutMs = (hangs & PostHangs) ? HastyMs : PatientMs;
        return settings;
    }

    static QList<Row> rows() {
        QList<Row> out;
        SqlConnection db;
        if (!db.open(statPath(), key(), SqlConnection::OpenMode::ReadOnly))
            return out;
        for (SqlStatement q = db.select(QStringLiteral("select id, start, stop from stats order by id"));
             q.isValid() && !q.atEnd(); q.next())
            out.append({q.integer64(0), q.text(1), q.isNull(2) ? QVariant() : QVariant(q.text(2))});
        return out;
    }

    static bool seed(const QStringList &statements, const QString &createTable = UsageStats::CreateTableSQL) {
        QDir().mkpath(QFileInfo(statPath()).absolutePath());
        return TestSupport::createDatabase(statPath(), QStringList{createTable} + statements);
    }

    static bool execOnFile(const QString &sql, const QVariantList &params = {}) {
        SqlConnection db;
        return db.open(statPath(), key(), SqlConnection::OpenMode::ReadWrite) && db.exec(sql, params);
    }

    // Closes the window's usage record and waits until the sending has ended.
    static bool finish(const QString &licenseId, int waitMs = FarMs) {
        bool done = false;
        UsageStats::finishUsageStats(licenseId, [&] { done = true; });
        if (done)
            return false; // must never be called inside the call
        return QTest::qWaitFor([&] { return done; }, waitMs);
    }

    static bool near(const QString &seconds) {
        bool ok = false;
        const qint64 value = seconds.toLongLong(&ok);
        return ok && qAbs(value - QDateTime::currentSecsSinceEpoch()) <= 5;
    }

private slots:
    void initTestCase() {
        certs = TestSupport::TestCertificates::make();
        QVERIFY2(certs.ok(), qPrintable(certs.error));
        QVERIFY(server.listen(certs.serverCert, certs.serverKey));
        QVERIFY(untrusted.listen(certs.untrustedCert, certs.untrustedKey));
    }

    void init() {
        QDir(QFileInfo(statPath()).absolutePath()).removeRecursively();
        server.clear();
        untrusted.clear();
        for (TestHttpsServer *peer : {&server, &untrusted}) {
            peer->script(QStringLiteral("authRequest"), {200, Challenge, 0, false, {}});
            peer->script(QStringLiteral("sendUsageStats"), {200, "OK", 0, false, {}});
        }
        WebServiceSettings::setCurrent(settingsFor(server.port()));
    }

    void cleanupTestCase() { WebServiceSettings::setCurrent(WebServiceSettings::defaults()); }

    // First run: the folder, the encrypted file and the table are made, and
    // one open period starts now.
    void firstRunStartsAPeriod() {
        QVERIFY(!QFileInfo::exists(QFileInfo(statPath()).absolutePath()));
        UsageStats::startUsageStats(AppName);

        QFile raw(statPath());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().startsWith("SQLite format 3"));
        SqlConnection db;
        QVERIFY(db.open(statPath(), key(), SqlConnection::OpenMode::ReadOnly));
        SqlStatement schema = db.select(QStringLiteral("select sql from sqlite_master where name = 'stats'"));
        QCOMPARE(schema.text(0), UsageStats::CreateTableSQL);

        const QList<Row> stored = rows();
        QCOMPARE(stored.size(), 1);
        QVERIFY(near(stored.first().start));
        QVERIFY(stored.first().stop.isNull());
    }

    // A start drops every period a run left open (null or empty stop), so it
    // is never sent, and keeps the finished ones.
    void startDropsPeriodsLeftOpen() {
        QVERIFY(seed({"insert into stats(start, stop) values ('100', '200')", "insert into stats(start) values ('300')",
                      "insert into stats(start, stop) values ('400', '')",
                      "insert into stats(start, stop) values ('500', '600')"}));
        UsageStats::startUsageStats(AppName);
        const QList<Row> stored = rows();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(0), (Row{1, "100", "200"}));
        QCOMPARE(stored.at(1), (Row{4, "500", "600"}));
        QVERIFY(near(stored.at(2).start));
        QVERIFY(stored.at(2).stop.isNull());
    }

    // Without an installation id the stop is stamped and nothing is sent.
    void finishWithoutIdSendsNothing() {
        QVERIFY(seed({"insert into stats(start) values ('300')", "insert into stats(start, stop) values ('400', '')"}));
        QVERIFY(finish(QString()));
        QCOMPARE(server.handshakesStarted, 0);
        const QList<Row> stored = rows();
        QCOMPARE(stored.size(), 2);
        for (const Row &row : stored)
            QVERIFY(near(row.stop.toString()));
    }

    // A stored table whose statement differs in anything but letter case is
    // replaced, empty; one that differs only in case keeps its rows; other
    // tables are left alone.
    void storedSchema_data() {
        // clang-format off
        QTest::addColumn<QString>("createTable");
        QTest::addColumn<bool>("keepsRows");
        QTest::newRow("same") << UsageStats::CreateTableSQL << true;
        QTest::newRow("letter case only") << UsageStats::CreateTableSQL.toLower() << true;
        QTest::newRow("a column type") << "CREATE TABLE stats (id integer PRIMARY KEY AUTOINCREMENT UNIQUE, start integer, stop text)" << false;
        QTest::newRow("a missing column") << "CREATE TABLE stats (id integer PRIMARY KEY, start text)" << false;
        QTest::newRow("no stats table") << "CREATE TABLE other (v text)" << false;
        // clang-format on
    }
    void storedSchema() {
        QFETCH(QString, createTable);
        QFETCH(bool, keepsRows);
        const bool hasStats = createTable.contains(QStringLiteral("stats"), Qt::CaseInsensitive);
        QVERIFY(seed({hasStats ? "insert into stats(id, start) values (7, '100')" : "insert into other values ('x')"},
                     createTable));
        if (hasStats)
            QVERIFY(execOnFile(QStringLiteral("CREATE TABLE other (v text)")));

        UsageStats::startUsageStats(AppName);

        SqlConnection db;
        QVERIFY(db.open(statPath(), key(), SqlConnection::OpenMode::ReadOnly));
        SqlStatement schema = db.select(QStringLiteral("select sql from sqlite_master where name = 'stats'"));
        QCOMPARE(schema.text(0).compare(UsageStats::CreateTableSQL, Qt::CaseInsensitive), 0);
        QVERIFY(db.select(QStringLiteral("select * from other")).isValid());
        const QList<Row> stored = rows();
        // The period left open by the seed is dropped by the start either way;
        // what is kept shows in the ids: a kept table goes on counting.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, keepsRows ? 8 : 1);
    }

    // A file that cannot be used records nothing, sends nothing, is left as
    // it is, and never stops the caller.
    void unusableFile_data() {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::newRow("another key") << "key";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("a folder in its place") << "folder";
        // clang-format on
    }
    void unusableFile() {
        QFETCH(QString, kind);
        QDir().mkpath(QFileInfo(statPath()).absolutePath());
        if (kind == QLatin1String("key")) {
            SqlConnection db;
            QVERIFY(db.open(statPath(), "another key", SqlConnection::OpenMode::Create));
            QVERIFY(db.exec(UsageStats::CreateTableSQL));
        } else if (kind == QLatin1String("garbage")) {
            QFile file(statPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else {
            QVERIFY(QDir().mkpath(statPath()));
        }
        QFile before(statPath());
        const QByteArray bytesBefore = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        before.close();

        UsageStats::startUsageStats(AppName);
        QVERIFY(finish(LicenseId));

        QCOMPARE(server.handshakesStarted, 0);
        QFile after(statPath());
        QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), bytesBefore);
    }

    // Closing the main window end to end: connection check, token, post; the
    // fields exact; statsData the finished periods; and the periods deleted
    // only on the answer "OK" in any letter case.
    void shutdown_data() {
        // clang-format off
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QString>("challenge"); // answered, hangs, closes (read, then closed unanswered)
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("closesUnanswered"); // the peer reads the post and closes
        QTest::addColumn<QByteArray>("length");     // the Content-Length of the answer; null: the answer's own
        const QByteArray own;
        const QString answered = QStringLiteral("answered");
        QTest::newRow("OK") << "trusted" << 200 << QByteArray("OK") << false << answered << true << true << false << own;
        QTest::newRow("ok") << "trusted" << 200 << QByteArray("ok") << false << answered << true << true << false << own;
        QTest::newRow("OK and a line break") << "trusted" << 200 << QByteArray("OK\n") << false << answered << true << false << false << own;
        QTest::newRow("OK.") << "trusted" << 200 << QByteArray("OK.") << false << answered << true << false << false << own;
        QTest::newRow("empty") << "trusted" << 200 << QByteArray() << false << answered << true << false << false << own;
        QTest::newRow("500") << "trusted" << 500 << QByteArray("Internal Server Error") << false << answered << true << false << false << own;
        QTest::newRow("no answer") << "trusted" << 200 << QByteArray() << true << answered << true << false << false << own;
        QTest::newRow("closed without an answer, posted once") << "trusted" << 200 << QByteArray("OK") << false << answered << true << false << true << own;
        QTest::newRow("OK cut off: 50 announced, closed") << "trusted" << 200 << QByteArray("OK") << false << answered << true << false << false << QByteArray("50");
        QTest::newRow("OK with a length that is no number") << "trusted" << 200 << QByteArray("OK") << false << answered << true << false << false << QByteArray("abc");
        QTest::newRow("no challenge, posted all the same") << "trusted" << 200 << QByteArray("OK") << false << "hangs" << true << true << false << own;
        QTest::newRow("challenge closed unanswered, asked once, posted all the same") << "trusted" << 200 << QByteArray("OK") << false << "closes" << true << true << false << own;
        QTest::newRow("untrusted certificate") << "untrusted" << 200 << QByteArray("OK") << false << answered << false << false << false << own;
        QTest::newRow("refused") << "refused" << 200 << QByteArray("OK") << false << answered << false << false << false << own;
        // clang-format on
    }
    void shutdown() {
        QFETCH(QString, peer);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, hang);
        QFETCH(QString, challenge);
        QFETCH(bool, posted);
        QFETCH(bool, deleted);
        QFETCH(bool, closesUnanswered);
        QFETCH(QByteArray, length);
        const bool challengeAnswered = challenge == QLatin1String("answered");
        TestHttpsServer &target = peer == QLatin1String("untrusted") ? untrusted : server;
        TestHttpsServer::Reply reply{status, answer, 0, hang, {}, closesUnanswered};
        reply.contentLength = length;
        target.script(QStringLiteral("sendUsageStats"), reply);
        if (challenge == QLatin1String("hangs"))
            target.script(QStringLiteral("authRequest"), {200, {}, 0, true, {}});
        if (challenge == QLatin1String("closes"))
            target.script(QStringLiteral("authRequest"), {200, {}, 0, false, {}, true});
        const quint16 port = peer == QLatin1String("refused") ? TestSupport::refusedPort() : target.port();
        WebServiceSettings::setCurrent(
            settingsFor(port, (hang ? PostHangs : NoStageHangs) |
                                  (challenge == QLatin1String("hangs") ? TokenHangs : NoStageHangs)));

        // Periods of earlier runs that were not accepted, and this run's.
        QStringList inserts;
        QString earlier;
        for (int i = 0; i < 6; ++i) {
            const qint64 start = 1700000000 + i * 86400;
            inserts.append(
                QStringLiteral("insert into stats(start, stop) values ('%1', '%2')").arg(start).arg(start + 3600 + i));
            earlier += QStringLiteral("%1|%2&").arg(start).arg(start + 3600 + i);
        }
        QVERIFY(seed(inserts));
        UsageStats::startUsageStats(AppName);
        QVERIFY2(finish(LicenseId), "the sending did not end by its deadlines");

        const QList<Row> stored = rows();
        if (deleted) {
            QCOMPARE(stored.size(), 0);
        } else {
            QCOMPARE(stored.size(), 7);
            QVERIFY(near(stored.last().stop.toString()));
        }

        if (!posted) {
            QCOMPARE(target.requests.size(), 0);
            return;
        }
        // The connection check came first and asked for nothing.
        const QList<TestHttpsServer::Request> posts = target.requestsOfType(QStringLiteral("sendUsageStats"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(target.requests.size(), 2);
        QCOMPARE(target.requests.first().requestType, QStringLiteral("authRequest"));
        QCOMPARE(target.requests.first().connectionNumber, 2);
        const TestHttpsServer::Request &sent = posts.first();
        QCOMPARE(sent.connectionNumber, 3);
        QCOMPARE(sent.method, QByteArray("POST"));

        const QStringList keys = {"licenseID", "statsData", "version", "token", "request_type"};
        QStringList sentKeys;
        for (const auto &field : sent.form)
            sentKeys.append(field.first);
        QCOMPARE(sentKeys, keys);
        QCOMPARE(sent.formValue(QStringLiteral("licenseID")), LicenseId);
        QCOMPARE(sent.formValue(QStringLiteral("version")), App::versionString());
        QCOMPARE(sent.formValue(QStringLiteral("token")),
                 challengeAnswered ? ChallengeToken : QStringLiteral("No Connection"));
        QCOMPARE(sent.formValue(QStringLiteral("request_type")), QStringLiteral("sendUsageStats"));

        // Base64 in lines of 76 characters; the periods in the order stored,
        // each "start|stop&", this run's last.
        const QString statsData = sent.formValue(QStringLiteral("statsData"));
        const QStringList lines = statsData.split(QStringLiteral("\r\n"));
        QVERIFY(lines.size() > 1);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            QCOMPARE(lines.at(i).size(), 76);
        const QString decoded = QString::fromUtf8(QByteArray::fromBase64(lines.join(QString()).toLatin1()));
        QVERIFY2(decoded.startsWith(earlier), qPrintable(decoded));
        const QStringList thisRun = decoded.mid(earlier.size()).split(QLatin1Char('|'));
        QCOMPARE(thisRun.size(), 2);
        QVERIFY(near(thisRun.at(0)));
        QVERIFY(thisRun.at(1).endsWith(QLatin1Char('&')));
        QVERIFY(near(thisRun.at(1).chopped(1)));
    }

    // With no finished period the request is still made, with an empty statsData.
    void nothingFinishedStillReports() {
        QVERIFY(seed({}));
        QVERIFY(finish(LicenseId));
        const auto posts = server.requestsOfType(QStringLiteral("sendUsageStats"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().formValue(QStringLiteral("statsData")), QString());
    }

    // "OK" deletes only what was sent: a period recorded while the answer was
    // on its way (another running copy of the program) stays.
    void okDeletesOnlyWhatWasSent() {
        TestHttpsServer::Reply held{200, "OK", 0, false, {}};
        held.held = true;
        server.script(QStringLiteral("sendUsageStats"), held);
        QVERIFY(seed({"insert into stats(start, stop) values ('100', '200')"}));
        UsageStats::startUsageStats(AppName);
        bool done = false;
        UsageStats::finishUsageStats(LicenseId, [&] { done = true; });
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsOfType(QStringLiteral("sendUsageStats")).size(), 1, FarMs);
        QVERIFY(!done);
        QVERIFY(execOnFile(QStringLiteral("insert into stats(start, stop) values ('900', '950')")));
        QVERIFY(execOnFile(QStringLiteral("insert into stats(start) values ('990')")));
        QVERIFY(server.release(QStringLiteral("sendUsageStats")));
        QTRY_VERIFY_WITH_TIMEOUT(done, FarMs);

        const QList<Row> stored = rows();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0), (Row{3, "900", "950"}));
        QCOMPARE(stored.at(1), (Row{4, "990", QVariant()}));
    }

    // A second close while the first is still sending sends nothing more, and
    // both callers hear when it is over.
    void secondFinishJoinsTheFirst() {
        TestHttpsServer::Reply held{200, "OK", 0, false, {}};
        held.held = true;
        server.script(QStringLiteral("sendUsageStats"), held);
        UsageStats::startUsageStats(AppName);
        int calls = 0;
        UsageStats::finishUsageStats(LicenseId, [&] { ++calls; });
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsOfType(QStringLiteral("sendUsageStats")).size(), 1, FarMs);
        UsageStats::finishUsageStats(LicenseId, [&] { ++calls; });
        QVERIFY(server.release(QStringLiteral("sendUsageStats")));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 2, FarMs);
        QCoreApplication::processEvents(); // a third call, were one on its way
        QCOMPARE(calls, 2);
        QCOMPARE(server.requestsOfType(QStringLiteral("sendUsageStats")).size(), 1);
    }

    // A host that refuses ends the sending at the refusal: no deadline is
    // waited out (each lies beyond the test's wait), and nothing is asked after.
    void refusedHostEndsAtTheRefusal() {
        WebServiceSettings::setCurrent(settingsFor(TestSupport::refusedPort()));
        QVERIFY(seed({"insert into stats(start, stop) values ('100', '200')"}));
        QVERIFY2(finish(LicenseId), "the sending waited for a deadline after the refusal");
        QCOMPARE(rows().size(), 1);
    }

    // The log shows the connection check, never the id, the token or the key.
    void logKeepsSecrets() {
        captured.clear();
        const TestSupport::DebugLogOn logOn;
        previousHandler = qInstallMessageHandler(capture);
        UsageStats::startUsageStats(AppName);
        const bool finished = finish(LicenseId);
        qInstallMessageHandler(previousHandler);
        QVERIFY(finished);
        QCOMPARE(server.requestsOfType(QStringLiteral("sendUsageStats")).size(), 1);
        const QString log = captured.join(QLatin1Char('\n'));
        QVERIFY(!log.contains(LicenseId));
        QVERIFY(!log.contains(ChallengeToken));
        QVERIFY(!log.contains(QString::fromLatin1(Settings::DatabaseKey)));
        const qsizetype called = log.indexOf(QStringLiteral("checkConnection() called"));
        QVERIFY(called >= 0);
        QVERIFY(log.indexOf(QStringLiteral("checkConnection() returning")) > called);
    }

    // The installation id is made once at random, kept, and used from then
    // on; a damaged file gets a new one; one that cannot be kept is none.
    void installationId() {
        const QString path = InstallationId::filePath();
        QFile::remove(path);
        const QString first = InstallationId::loadOrCreate();
        QVERIFY(InstallationId::isWellFormed(first));
        QCOMPARE(InstallationId::loadOrCreate(), first);
        QFile stored(path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(stored.readAll()).trimmed(), first);
        stored.close();
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        QFile::remove(path);
        const QString second = InstallationId::loadOrCreate();
        QVERIFY(second != first);

        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.write("not an id\n");
        stored.close();
        const QString third = InstallationId::loadOrCreate();
        QVERIFY(InstallationId::isWellFormed(third));
        QCOMPARE(InstallationId::loadOrCreate(), third);

        // The per-user folder blocked by a file: nothing can be kept.
        const QString folder = Strings::perUserFolder();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(InstallationId::loadOrCreate(), QString());
        QVERIFY(QFile::remove(folder));
    }
};

TESSALY_TEST_MAIN(TestOnlineStats)
#include "tst_online_stats.moc"
