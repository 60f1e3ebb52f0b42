#include "App.h"
#include "CorvaneWS.h"
#include "WebServiceSettings.h"
#include "TestHttpsServer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

using TestSupport::TestHttpsServer;
using Fields = CorvaneWS::FormFields;

namespace {
// The deadlines where a test waits for them to pass (a peer that never
// answers, or answers too late)...
constexpr int ConnectMs = 400;
constexpr int TokenMs = 800;
constexpr int PostMs = 600;
// ... and where it must not: an answer on its way is never cut short by a
// loaded machine's slow handshake.
constexpr int PatientMs = 60000;
// How long a test waits for a request that its deadlines must end: far
// beyond them, so that only a deadline not kept runs into it.
constexpr int FarMs = 30000;
const QString Endpoint = QStringLiteral("/WebServices/interface.php");
} // namespace

// The web-service client against a real HTTPS peer on the loopback interface.
class TestOnlineClient : public QObject {
    Q_OBJECT
    App app;
    TestSupport::TestCertificates certs;
    TestHttpsServer server;
    TestHttpsServer untrusted;
    TestSupport::SilentServer silent;

    enum Deadlines { Patient, Hasty };
    WebServiceSettings settingsFor(quint16 port, Deadlines deadlines = Patient) const {
        WebServiceSettings settings = WebServiceSettings::defaults();
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.extraCaCertificates = {certs.ca};
        const bool hasty = deadlines == Hasty;
        settings.connectionCheckTimeoutMs = hasty ? ConnectMs : PatientMs;
        settings.tokenTimeoutMs = hasty ? TokenMs : PatientMs;
        settings.postTimeoutMs = hasty ? PostMs : PatientMs;
        settings.updateCheckTimeoutMs = hasty ? PostMs : PatientMs;
        return settings;
    }

    quint16 portOf(const QString &peer) const {
        if (peer == QLatin1String("trusted"))
            return server.port();
        if (peer == QLatin1String("untrusted"))
            return untrusted.port();
        if (peer == QLatin1String("silent"))
            return silent.port();
        return TestSupport::refusedPort();
    }

    // Runs one request to its end; the answer, or a null text when it never ended.
    QString post(const QString &requestType, const Fields &fields, int waitMs = PatientMs + 5000) {
        QString answer;
        bool done = false;
        CorvaneWS::performWSRequest(requestType, fields, this, [&](const QString &text) {
            answer = text;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, waitMs))
            return QString();
        return answer.isNull() ? QStringLiteral("") : answer;
    }

    static void scriptChallenge(TestHttpsServer &peer, const QByteArray &challenge) {
        peer.script(QStringLiteral("authRequest"), {200, challenge, 0, false, {}});
    }

private slots:
    void initTestCase() {
        certs = TestSupport::TestCertificates::make();
        QVERIFY2(certs.ok(), qPrintable(certs.error));
        QVERIFY(server.listen(certs.serverCert, certs.serverKey));
        QVERIFY(untrusted.listen(certs.untrustedCert, certs.untrustedKey));
        QVERIFY(silent.listen());
    }

    void init() {
        server.clear();
        untrusted.clear();
        scriptChallenge(server, "Q7x!k2Lm9Z");
        scriptChallenge(untrusted, "Q7x!k2Lm9Z");
        server.script(QStringLiteral("probe"), {200, "OK", 0, false, {}});
        WebServiceSettings::setCurrent(settingsFor(server.port()));
    }

    void cleanupTestCase() { WebServiceSettings::setCurrent(WebServiceSettings::defaults()); }

    // The token the post carries is the service's rule applied to the
    // challenge: ten characters, counted as characters and not bytes, or the
    // token "No Connection" - and the post is made either way.
    void tokenFollowsChallenge_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("challenge");
        QTest::addColumn<QString>("token");
        const QString none = QStringLiteral("No Connection");
        QTest::newRow("10 ASCII") << QByteArray("abcdefghij") << "86108140172204236268300332364";
        QTest::newRow("10 ASCII, punctuation") << QByteArray("Q7x!k2Lm9Z") << "583777748134323648388428867829";
        QTest::newRow("10 non-ASCII, 20 bytes") << QString::fromUtf8("äöüßéèêëïñ").toUtf8() << "246791995102383362423456581647";
        QTest::newRow("10 beyond the BMP, 40 bytes") << QString::fromUtf8("😀😁😂🤣😃😄😅😆😉😊").toUtf8() << "71974077237959683686890099419";
        QTest::newRow("9") << QByteArray("abcdefghi") << none;
        QTest::newRow("11") << QByteArray("abcdefghijk") << none;
        QTest::newRow("10 and a line break") << QByteArray("abcdefghij\n") << none;
        QTest::newRow("5 non-ASCII, 10 bytes") << QString::fromUtf8("ÄÖÜäö").toUtf8() << none;
        QTest::newRow("empty") << QByteArray() << none;
        // clang-format on
    }
    void tokenFollowsChallenge() {
        QFETCH(QByteArray, challenge);
        QFETCH(QString, token);
        scriptChallenge(server, challenge);

        QCOMPARE(post(QStringLiteral("probe"), {}), QStringLiteral("OK"));

        QCOMPARE(server.requests.size(), 2);
        const TestHttpsServer::Request auth = server.requests.at(0);
        QCOMPARE(auth.method, QByteArray("GET"));
        QCOMPARE(auth.path, Endpoint);
        QCOMPARE(auth.query, QStringLiteral("request_type=authRequest"));
        const TestHttpsServer::Request sent = server.requests.at(1);
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.formValue(QStringLiteral("token")), token);
    }

    void deriveTokenIsFreshPerRequest() {
        QCOMPARE(post(QStringLiteral("probe"), {}), QStringLiteral("OK"));
        scriptChallenge(server, "abcdefghij");
        QCOMPARE(post(QStringLiteral("probe"), {}), QStringLiteral("OK"));
        const auto posts = server.requestsOfType(QStringLiteral("probe"));
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.at(0).formValue(QStringLiteral("token")), QStringLiteral("583777748134323648388428867829"));
        QCOMPARE(posts.at(1).formValue(QStringLiteral("token")), QStringLiteral("86108140172204236268300332364"));
        QCOMPARE(server.requestsOfType(QStringLiteral("authRequest")).size(), 2);
    }

    // The form arrives exactly: the caller's fields, values with "+", "/",
    // "=", "&", line breaks and non-ASCII intact, the caller's own token
    // replaced, and version, token and request_type added.
    void formArrivesExactly() {
        const QString awkward = QStringLiteral("a+b/c==\r\nd&e=f %ñ");
        const Fields fields = {{QStringLiteral("licenseID"), QStringLiteral("id-1")},
                               {QStringLiteral("statsData"), awkward},
                               {QStringLiteral("token"), QStringLiteral("the caller's")},
                               {QStringLiteral("request_type"), QStringLiteral("the caller's")}};
        QCOMPARE(post(QStringLiteral("probe"), fields), QStringLiteral("OK"));

        const auto posts = server.requestsOfType(QStringLiteral("probe"));
        QCOMPARE(posts.size(), 1);
        const TestHttpsServer::Request &sent = posts.first();
        QCOMPARE(sent.path, Endpoint);
        QCOMPARE(sent.query, QString());
        QCOMPARE(sent.contentType, QByteArray("application/x-www-form-urlencoded"));
        const QList<QPair<QString, QString>> expected = {
            {QStringLiteral("licenseID"), QStringLiteral("id-1")},
            {QStringLiteral("statsData"), awkward},
            {QStringLiteral("token"), QStringLiteral("583777748134323648388428867829")},
            {QStringLiteral("request_type"), QStringLiteral("probe")},
            {QStringLiteral("version"), App::versionString()},
        };
        QCOMPARE(sent.form, expected);
        // Nothing in the body that a form decoder would turn into a blank.
        QVERIFY(!sent.body.contains('+'));
        QVERIFY(!sent.body.contains(' '));
    }

    // The answer's body comes back whatever the status; redirects are not
    // followed; an answer that does not come in time, or does not arrive
    // whole, gives an empty text, by the post's deadline. A Content-Length is
    // decimal digits and nothing else. An answer of up to 64 KB is taken
    // whole, and a larger one fails.
    void postAnswer_data() {
        // clang-format off
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QByteArray>("length"); // the Content-Length sent; null: the body's, "none": none
        QTest::addColumn<QString>("answer");
        const QByteArray own;
        QTest::newRow("OK") << 200 << QByteArray("OK") << 0 << false << own << "OK";
        QTest::newRow("OK with a line break") << 200 << QByteArray("OK\n") << 0 << false << own << "OK\n";
        QTest::newRow("server error page") << 500 << QByteArray("Internal error") << 0 << false << own << "Internal error";
        const QList<QPair<int, QByteArray>> clientErrors = {
            {400, "Bad request"}, {401, "Who are you"}, {403, "Forbidden"}, {404, "Not here"},
            {405, "Not allowed"}, {409, "Conflict"},    {410, "Gone"},      {418, "A teapot"}};
        for (const auto &[status, page] : clientErrors)
            QTest::addRow("%d page", status) << status << page << 0 << false << own << QString::fromLatin1(page);
        QTest::newRow("redirect, not followed") << 302 << QByteArray("moved") << 0 << false << own << "moved";
        QTest::newRow("slow but in time") << 200 << QByteArray("late OK") << PostMs / 3 << false << own << "late OK";
        QTest::newRow("too slow") << 200 << QByteArray("OK") << PostMs * 3 << false << own << "";
        QTest::newRow("hang") << 200 << QByteArray() << 0 << true << own << "";
        QTest::newRow("cut off: 50 announced, OK sent, closed") << 200 << QByteArray("OK") << 0 << false << QByteArray("50") << "";
        QTest::newRow("error page cut off") << 500 << QByteArray("Internal") << 0 << false << QByteArray("50") << "";
        QTest::newRow("length no number") << 200 << QByteArray("OK") << 0 << false << QByteArray("abc") << "";
        QTest::newRow("length negative") << 200 << QByteArray("OK") << 0 << false << QByteArray("-2") << "";
        QTest::newRow("length with a sign") << 200 << QByteArray("OK") << 0 << false << QByteArray("+2") << "";
        QTest::newRow("length with a blank inside") << 200 << QByteArray("OK") << 0 << false << QByteArray("2 0") << "";
        constexpr int Limit = 64 * 1024;
        const QByteArray full(Limit, 'x');
        const QByteArray over(Limit + 1, 'x');
        const QByteArray none("none");
        QTest::newRow("64 KB") << 200 << full << 0 << false << own << QString::fromLatin1(full);
        QTest::newRow("64 KB, ended by the close") << 200 << full << 0 << false << none << QString::fromLatin1(full);
        QTest::newRow("64 KB and a byte") << 200 << over << 0 << false << own << "";
        QTest::newRow("64 KB and a byte, ended by the close") << 200 << over << 0 << false << none << "";
        QTest::newRow("no length, ended by the close") << 200 << QByteArray("OK") << 0 << false << QByteArray("none") << "OK";
        // clang-format on
    }
    void postAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(bool, hang);
        QFETCH(QByteArray, length);
        QFETCH(QString, answer);
        TestHttpsServer::Reply reply{status, body, delayMs, hang, {}};
        reply.noContentLength = length == "none";
        if (!reply.noContentLength)
            reply.contentLength = length;
        if (status == 302) {
            const QByteArray elsewhere =
                "https://127.0.0.1:" + QByteArray::number(server.port()) + "/elsewhere?request_type=probe";
            reply.headers.append({"Location", elsewhere});
        }
        server.script(QStringLiteral("probe"), reply);
        const bool meetsDeadline = hang || delayMs > PostMs;
        if (meetsDeadline)
            WebServiceSettings::setCurrent(settingsFor(server.port(), Hasty));

        const QString got = post(QStringLiteral("probe"), {}, meetsDeadline ? FarMs : PatientMs + 5000);
        QVERIFY2(!got.isNull(), "the post never ended");
        QCOMPARE(got, answer);
        QCOMPARE(server.requests.size(), 2); // the challenge and the post, nothing after
    }

    // An answer that comes after its deadline is never used, not even one a
    // few milliseconds late: the deadline is kept to the millisecond, where
    // Qt's default timers may fire up to 5 % late. A late challenge gives the
    // token "No Connection", and the post goes on.
    void answerJustPastItsDeadline_data() {
        // clang-format off
        QTest::addColumn<QString>("late"); // the request type answered late
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("token");
        QTest::newRow("post") << "probe" << "" << "583777748134323648388428867829";
        QTest::newRow("challenge") << "authRequest" << "OK" << "No Connection";
        // clang-format on
    }
    void answerJustPastItsDeadline() {
        QFETCH(QString, late);
        QFETCH(QString, answer);
        QFETCH(QString, token);
        // Long enough that 5 % of it is far more than the margin below.
        constexpr int DeadlineMs = 2000;
        TestHttpsServer::Reply reply{200,
                                     late == QLatin1String("probe") ? QByteArray("OK") : QByteArray("Q7x!k2Lm9Z"),
                                     DeadlineMs + 20,
                                     false,
                                     {}};
        server.script(late, reply);
        WebServiceSettings settings = settingsFor(server.port());
        (late == QLatin1String("probe") ? settings.postTimeoutMs : settings.tokenTimeoutMs) = DeadlineMs;
        WebServiceSettings::setCurrent(settings);

        const QString got = post(QStringLiteral("probe"), {}, FarMs);
        QVERIFY2(!got.isNull(), "the post never ended");
        QCOMPARE(got, answer);
        const auto posts = server.requestsOfType(QStringLiteral("probe"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().formValue(QStringLiteral("token")), token);
    }

    // A peer that reads a request and closes the connection without a word
    // gets it once per attempt: the HTTP stack must not send it again on a
    // new connection behind the caller's back. The post changes the service's
    // data (the usage records); each extra challenge makes the service issue
    // a new one. A post closed on ends at once with the empty answer; a
    // challenge closed on gives the token "No Connection", and the post is
    // still made.
    void closedBeforeAnswerIsSentOnce_data() {
        // clang-format off
        QTest::addColumn<QString>("closedOn");
        QTest::addColumn<int>("attempts");
        QTest::newRow("post, one attempt") << "probe" << 1;
        QTest::newRow("post, three attempts") << "probe" << 3;
        QTest::newRow("challenge, one attempt") << "authRequest" << 1;
        QTest::newRow("challenge, three attempts") << "authRequest" << 3;
        // clang-format on
    }
    void closedBeforeAnswerIsSentOnce() {
        QFETCH(QString, closedOn);
        QFETCH(int, attempts);
        TestHttpsServer::Reply closing;
        closing.closeAfterReading = true;
        server.script(closedOn, closing);
        server.script(QStringLiteral("marker"), {200, "OK", 0, false, {}});
        const bool challengeCloses = closedOn == QLatin1String("authRequest");
        // The post's deadline lies far beyond the wait below: an answer within
        // the wait was ended by the peer's close, not by the deadline.
        constexpr int FarDeadlineMs = 120000;
        WebServiceSettings settings = settingsFor(server.port());
        settings.postTimeoutMs = FarDeadlineMs;
        WebServiceSettings::setCurrent(settings);

        for (int i = 1; i <= attempts; ++i) {
            const QString answer = post(QStringLiteral("probe"),
                                        {{QStringLiteral("licenseID"), QStringLiteral("id-1")}}, FarDeadlineMs / 4);
            QVERIFY2(!answer.isNull(), "the post waited for its deadline instead of ending at the close");
            QCOMPARE(answer, challengeCloses ? QStringLiteral("OK") : QString(""));
            // A re-sent request would be on its way by the answer: a request
            // made after it, and answered, gives it time to arrive.
            QCOMPARE(post(QStringLiteral("marker"), {}), QString("OK"));
            QCOMPARE(server.requestsOfType(QStringLiteral("probe")).size(), i);
            // one challenge for each post, the probes' and the markers'
            QCOMPARE(server.requestsOfType(QStringLiteral("authRequest")).size(), 2 * i);
            if (challengeCloses)
                QCOMPARE(server.requestsOfType(QStringLiteral("probe")).last().formValue(QStringLiteral("token")),
                         QStringLiteral("No Connection"));
        }
    }

    // An answer far larger than any the service gives is not read to its end:
    // the client closes the connection once it has more than it can use, and
    // the request counts as failed, whatever the deadline.
    void hugeAnswerIsCutShort_data() {
        // clang-format off
        QTest::addColumn<QString>("on");
        QTest::addColumn<bool>("announced"); // the Content-Length says 100 MB
        QTest::newRow("post answer, ended by the close") << "probe" << false;
        QTest::newRow("post answer, 100 MB announced") << "probe" << true;
        QTest::newRow("challenge, ended by the close") << "authRequest" << false;
        // clang-format on
    }
    void hugeAnswerIsCutShort() {
        QFETCH(QString, on);
        QFETCH(bool, announced);
        constexpr qint64 Huge = 100 * 1024 * 1024;
        // Deadlines long enough to take in all of it: only the limit ends it.
        WebServiceSettings settings = settingsFor(server.port());
        settings.tokenTimeoutMs = 120000;
        settings.postTimeoutMs = 120000;
        WebServiceSettings::setCurrent(settings);
        const bool onChallenge = on == QLatin1String("authRequest");
        TestHttpsServer::Reply huge{200, onChallenge ? QByteArray("Q7x!k2Lm9Z") : QByteArray("OK"), 0, false, {}};
        huge.streamBytes = Huge;
        if (announced)
            huge.contentLength = QByteArray::number(Huge + huge.body.size());
        else
            huge.noContentLength = true;
        server.script(on, huge);

        QCOMPARE(post(QStringLiteral("probe"), {}, 240000), onChallenge ? QStringLiteral("OK") : QString(""));
        QTRY_COMPARE(server.streamsCut, 1);
        QVERIFY2(server.bytesStreamed < Huge / 8, qPrintable(QString::number(server.bytesStreamed)));
        if (onChallenge)
            QCOMPARE(server.requestsOfType(QStringLiteral("probe")).first().formValue(QStringLiteral("token")),
                     QStringLiteral("No Connection"));
    }

    // A peer that cannot be used gives the token "No Connection" and an empty
    // answer, within the token and post deadlines, and the peer sees no request.
    void unusablePeer_data() {
        // clang-format off
        QTest::addColumn<QString>("peer");
        QTest::newRow("refused") << "refused";
        QTest::newRow("untrusted certificate") << "untrusted";
        QTest::newRow("silent, handshake never ends") << "silent";
        // clang-format on
    }
    void unusablePeer() {
        QFETCH(QString, peer);
        WebServiceSettings::setCurrent(settingsFor(portOf(peer), Hasty));
        const QString answer = post(QStringLiteral("probe"), {}, FarMs);
        QVERIFY2(!answer.isNull(), "the post waited past its deadlines");
        QCOMPARE(answer, QString(""));
        QCOMPARE(untrusted.requests.size(), 0);
        if (peer == QLatin1String("untrusted")) {
            // Reached, and refused by the client in the handshake.
            QVERIFY(untrusted.handshakesStarted >= 1);
            QCOMPARE(untrusted.connections, 0);
        }
    }

    // The check opens a verified TLS connection and closes it without asking
    // for anything; whatever fails gives False, by the check's deadline.
    void checkConnection_data() {
        // clang-format off
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("connected");
        QTest::newRow("reachable") << "trusted" << true;
        QTest::newRow("refused") << "refused" << false;
        QTest::newRow("untrusted certificate") << "untrusted" << false;
        QTest::newRow("silent") << "silent" << false;
        // clang-format on
    }
    void checkConnection() {
        QFETCH(QString, peer);
        QFETCH(bool, connected);
        WebServiceSettings::setCurrent(settingsFor(portOf(peer), connected ? Patient : Hasty));
        QElapsedTimer clock;
        clock.start();
        int result = -1;
        CorvaneWS::checkConnection(this, [&](bool ok) { result = ok ? 1 : 0; });
        QCOMPARE(result, -1); // never answered inside the call
        // (in a variable: Qt's macro would read a bare conditional as its step)
        const int waitMs = connected ? PatientMs + 2000 : FarMs;
        QTRY_VERIFY_WITH_TIMEOUT(result != -1, waitMs);
        QCOMPARE(result == 1, connected);
        if (peer == QLatin1String("silent"))
            QVERIFY(clock.elapsed() >= ConnectMs - 50);
        if (peer == QLatin1String("untrusted")) {
            QTRY_VERIFY(untrusted.handshakesStarted >= 1);
            QCOMPARE(untrusted.connections, 0);
        }
        if (peer == QLatin1String("trusted")) {
            QTRY_COMPARE(server.connections, 1);
            // whatever the check sent has been read by the time it is closed
            QTRY_COMPARE(server.closed.size(), 1);
            QCOMPARE(server.requests.size(), 0);
        }
    }

    // Checks do not overlap, and none waits for the other's result: the second
    // one waits for the first to end, then makes its own connection.
    void checksInARowAreIndependent() {
        QList<bool> results;
        CorvaneWS::checkConnection(this, [&](bool ok) { results.append(ok); });
        CorvaneWS::checkConnection(this, [&](bool ok) { results.append(ok); });
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 2 * PatientMs);
        QCOMPARE(results, (QList<bool>{true, true}));
        QTRY_COMPARE(server.connections, 2);

        WebServiceSettings::setCurrent(settingsFor(TestSupport::refusedPort(), Hasty));
        CorvaneWS::checkConnection(this, [&](bool ok) { results.append(ok); });
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 3, FarMs);
        QCOMPARE(results.last(), false);
    }

    // A caller that is gone gets no callback.
    void destroyedContextGetsNoAnswer() {
        server.script(QStringLiteral("probe"), {200, "OK", 200, false, {}});
        bool called = false;
        {
            QObject context;
            CorvaneWS::performWSRequest(QStringLiteral("probe"), {}, &context, [&](const QString &) { called = true; });
            QTRY_COMPARE(server.requestsOfType(QStringLiteral("probe")).size(), 1); // the answer is on its way
        }
        // The answer has been sent in full; a second request, answered as
        // late, gives the client time to take the first answer in.
        const int first = server.requestsOfType(QStringLiteral("probe")).first().connectionNumber;
        QTRY_VERIFY(server.closed.contains(first));
        bool answered = false;
        CorvaneWS::performWSRequest(QStringLiteral("probe"), {}, this, [&](const QString &) { answered = true; });
        QTRY_VERIFY(answered);
        QVERIFY(!called);
    }
};

TESSALY_TEST_MAIN(TestOnlineClient)
#include "tst_online_client.moc"
