#include "App.h"
#include "Strings.h"
#include "ProgressWheel.h"
#include "UpdateCheck.h"
#include "WebServiceSettings.h"
#include "DebugLogOn.h"
#include "TestHttpsServer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using TestSupport::TestHttpsServer;

namespace {
// How long a test waits for what an answer on its way brings.
constexpr int FarMs = 30000;
// The check's deadline where the test waits for it to pass (a service that
// never answers), and where it must not: an answer on its way is never cut
// short by a loaded machine's slow handshake.
constexpr int AnswerMs = 600;
constexpr int PatientMs = 60000;
const QString Checking = QStringLiteral("Checking, wait");
const QString Latest = QStringLiteral("Latest already");
const QString NewVersion = QStringLiteral("New version!");
const QString YouAreUsing = QStringLiteral("You use version ");
const QString IsAvailable = QStringLiteral("is out. Upgrade?");
const QString RequestType = QStringLiteral("checkForUpdatesTessaly");

QByteArray languageXml() {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Lang><English>"
               "<CHECKING_FOR_UPDATES__PLEASE_WAIT>%1</CHECKING_FOR_UPDATES__PLEASE_WAIT>"
               "<YOU_ARE_USING_THE_LATEST_VERSION>%2</YOU_ARE_USING_THE_LATEST_VERSION>"
               "<NEW_VERSION_AVAILABLE>%3</NEW_VERSION_AVAILABLE>"
               "<YOU_ARE_USING_VERSION>%4</YOU_ARE_USING_VERSION>"
               "<IS_NOW_AVAILABLE_WOULD_YOU_LIKE_TO_UPGRADE_NOW>%5</IS_NOW_AVAILABLE_WOULD_YOU_LIKE_TO_UPGRADE_NOW>"
               "<UPDATE_NOW>Get it</UPDATE_NOW><CLOSE>Shut</CLOSE>"
               "</English></Lang>")
        .arg(Checking, Latest, NewVersion, YouAreUsing, IsAvailable)
        .toUtf8();
}

QString sentence(const QString &version) {
    return YouAreUsing + App::versionString() + QStringLiteral(".  ") + version + QStringLiteral(" ") + IsAvailable;
}
} // namespace

// The update check: the answers of the service, the window's states, and the
// main window's entry points, against a real HTTPS peer.
class TestOnlineUpdate : public QObject {
    Q_OBJECT
    App app;
    TestSupport::TestCertificates certs;
    TestHttpsServer server;
    QList<QUrl> opened;

    static UpdateCheck *window() { return UpdateCheck::instance(); }

    static void destroyWindow() {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *widget : windows)
            if (auto *check = qobject_cast<UpdateCheck *>(widget))
                check->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static bool checksRunning() { return !qApp->findChildren<UpdateCheckThread *>().isEmpty(); }

    // Starts the automatic check and waits until it has applied its answer
    // and the platform's own events (the activation of a window it showed)
    // have arrived.
    bool runCheck(int waitMs = PatientMs + 3000) {
        UpdateCheck::startAutomaticCheck();
        if (!QTest::qWaitFor([] { return !checksRunning(); }, waitMs))
            return false;
        return shownWindowActive();
    }

    // Whether the window, when the check shows it, has become the active one.
    static bool shownWindowActive() {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *widget : windows)
            if (auto *check = qobject_cast<UpdateCheck *>(widget); check && check->isVisible())
                return QTest::qWaitForWindowActive(check);
        return true;
    }

    void answerWith(const QByteArray &body, int status = 200, int delayMs = 0, bool hang = false) {
        server.script(RequestType, {status, body, delayMs, hang, {}});
    }

    static void verifyChecking(UpdateCheck *w) {
        QVERIFY(w->isVisible());
        QCOMPARE(w->statusLabel()->text(), Checking);
        QVERIFY(w->ProgressWheel1()->isVisible());
        QVERIFY(w->button2()->isVisible());
    }

public slots:
    void openUrl(const QUrl &url) { opened.append(url); }

private slots:
    void initTestCase() {
        certs = TestSupport::TestCertificates::make();
        QVERIFY2(certs.ok(), qPrintable(certs.error));
        QVERIFY(server.listen(certs.serverCert, certs.serverKey));
        Strings::loadLangData(languageXml().toBase64());
        WebServiceSettings settings = WebServiceSettings::defaults();
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server.port();
        settings.extraCaCertificates = {certs.ca};
        settings.updateCheckTimeoutMs = PatientMs;
        WebServiceSettings::setCurrent(settings);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    }

    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        destroyWindow();
    }

    void init() {
        server.clear();
        opened.clear();
        destroyWindow();
        QTRY_VERIFY(!checksRunning());
    }

    // The answers of the service, with the window hidden (the automatic check
    // after start-up) and shown (a check from the menu).
    void answers_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("outcome"); // unchanged, current, offer
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("version");

        const QString none;
        const QByteArray offer = "http://example.com/tessaly-2.0.dmg|2.0";
        const QString offerUrl = QStringLiteral("http://example.com/tessaly-2.0.dmg");
        for (const bool shown : {false, true}) {
            const QByteArray where = shown ? "shown: " : "hidden: ";
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow((where + name).constData()); };
            row("N/A") << QByteArray("N/A") << 200 << false << shown << (shown ? "current" : "unchanged") << none << none;
            row("n/a") << QByteArray("n/a") << 200 << false << shown << (shown ? "current" : "unchanged") << none << none;
            row("N/A in a 500") << QByteArray("N/A") << 500 << false << shown << (shown ? "current" : "unchanged") << none << none;
            row("N/A and a line break") << QByteArray("N/A\n") << 200 << false << shown << "unchanged" << none << none;
            row("blank, N/A") << QByteArray(" N/A") << 200 << false << shown << "unchanged" << none << none;
            row("empty") << QByteArray() << 200 << false << shown << "unchanged" << none << none;
            row("blanks and a line break") << QByteArray(" \r\n") << 200 << false << shown << "unchanged" << none << none;
            row("no answer in time") << QByteArray() << 200 << true << shown << "unchanged" << none << none;
            row("offer") << offer << 200 << false << shown << "offer" << offerUrl << "2.0";
            row("offer, capital scheme") << QByteArray("HTTP://example.com/x|2.1") << 200 << false << shown << "offer" << "HTTP://example.com/x" << "2.1";
            row("offer, more fields") << QByteArray("http://example.com/x|2.2|beta|y") << 200 << false << shown << "offer" << "http://example.com/x" << "2.2";
            row("offer, empty version") << QByteArray("http://example.com/x|") << 200 << false << shown << "offer" << "http://example.com/x" << "";
            row("https address") << QByteArray("https://example.com/x|2.0") << 200 << false << shown << "unchanged" << none << none;
            row("leading blank") << QByteArray(" http://example.com/x|2.0") << 200 << false << shown << "unchanged" << none << none;
            row("no bar") << QByteArray("http://example.com/x 2.0") << 200 << false << shown << "unchanged" << none << none;
            row("empty address") << QByteArray("|2.0") << 200 << false << shown << "unchanged" << none << none;
        }
        // clang-format on
    }
    void answers() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, hang);
        QFETCH(bool, shown);
        QFETCH(QString, outcome);
        QFETCH(QString, url);
        QFETCH(QString, version);
        answerWith(body, status, 0, hang);
        const WebServiceSettings before = WebServiceSettings::current();
        if (hang) {
            WebServiceSettings hasty = before;
            hasty.updateCheckTimeoutMs = AnswerMs;
            WebServiceSettings::setCurrent(hasty);
        }
        const auto restore = qScopeGuard([&before] { WebServiceSettings::setCurrent(before); });

        QPointer<UpdateCheck> w;
        if (shown) {
            w = UpdateCheck::instance();
            w->ProgressWheel1()->setVisible(true);
            QVERIFY(QTest::qWaitForWindowActive(w));
        } else {
            w = UpdateCheck::createHidden();
        }
        QVERIFY(runCheck());

        // One plain GET: the version in the query, nothing escaped, no token.
        QCOMPARE(server.requests.size(), 1);
        const TestHttpsServer::Request request = server.requests.first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/WebServices/interface.php"));
        QCOMPARE(request.query, QStringLiteral("request_type=checkForUpdatesTessaly&version=") + App::versionString());

        QVERIFY(w);
        if (outcome == QLatin1String("unchanged")) {
            if (!shown) {
                QVERIFY(!w->isVisible());
            } else {
                verifyChecking(w);
                QVERIFY(!w->subStatusLabel()->isVisible());
                QVERIFY(!w->button1()->isVisible());
            }
            QCOMPARE(w->newVersionURL, QString());
        } else if (outcome == QLatin1String("current")) {
            QVERIFY(w->isVisible());
            QCOMPARE(w->statusLabel()->text(), Latest);
            QVERIFY(!w->ProgressWheel1()->isVisible());
            QVERIFY(!w->subStatusLabel()->isVisible());
            QVERIFY(!w->button1()->isVisible());
            QVERIFY(w->button2()->isVisible());
        } else {
            // Shown, and still showing the offer after its own activation.
            QVERIFY(w->isVisible());
            QCOMPARE(w->statusLabel()->text(), NewVersion);
            QCOMPARE(w->subStatusLabel()->text(), sentence(version));
            QVERIFY(w->subStatusLabel()->isVisible());
            QVERIFY(!w->ProgressWheel1()->isVisible());
            QVERIFY(w->button1()->isVisible());
            QVERIFY(w->button2()->isVisible());
            QCOMPARE(w->newVersionURL, url);
        }
    }

    // An offer that does not arrive whole is no answer: the window stays as it
    // was, the request went out once, and a huge answer is not read to its end.
    void brokenAnswers_data() {
        // clang-format off
        QTest::addColumn<QString>("delivery");
        QTest::newRow("cut off: 50 announced, fewer sent, closed") << "cut off";
        QTest::newRow("length no number") << "bad length";
        QTest::newRow("closed without an answer") << "closed";
        QTest::newRow("100 MB, ended by the close") << "huge";
        // clang-format on
    }
    void brokenAnswers() {
        QFETCH(QString, delivery);
        constexpr qint64 Huge = 100 * 1024 * 1024;
        TestHttpsServer::Reply reply{200, "http://example.com/x|2.0|", 0, false, {}};
        if (delivery == QLatin1String("cut off"))
            reply.contentLength = "50";
        else if (delivery == QLatin1String("bad length"))
            reply.contentLength = "abc";
        else if (delivery == QLatin1String("closed"))
            reply.closeAfterReading = true;
        int waitMs = PatientMs + 3000;
        const WebServiceSettings before = WebServiceSettings::current();
        if (delivery == QLatin1String("huge")) {
            reply.noContentLength = true;
            reply.streamBytes = Huge;
            // A deadline long enough to take in all of it: only the limit ends it.
            WebServiceSettings patient = before;
            patient.updateCheckTimeoutMs = 120000;
            WebServiceSettings::setCurrent(patient);
            waitMs = 120000;
        }
        server.script(RequestType, reply);

        QPointer<UpdateCheck> w = UpdateCheck::instance();
        w->ProgressWheel1()->setVisible(true);
        QVERIFY(QTest::qWaitForWindowActive(w));
        const bool ran = runCheck(waitMs);
        WebServiceSettings::setCurrent(before);
        QVERIFY(ran);

        QVERIFY(w);
        verifyChecking(w);
        QVERIFY(!w->button1()->isVisible());
        QCOMPARE(w->newVersionURL, QString());
        QCOMPARE(server.requests.size(), 1);
        if (delivery == QLatin1String("huge")) {
            QTRY_COMPARE(server.streamsCut, 1);
            QVERIFY2(server.bytesStreamed < Huge / 8, qPrintable(QString::number(server.bytesStreamed)));
        }
        // A request sent again would be on its way by now: a check made
        // after it, and answered, gives it time to arrive.
        answerWith("N/A");
        QVERIFY(runCheck());
        QCOMPARE(server.requests.size(), 2);
    }

    // The menu command shows the window at once, turning, and asks 1000 ms later.
    void menuCheck() {
        answerWith("N/A");
        UpdateCheck::checkFromMenu();
        UpdateCheck *w = window();
        verifyChecking(w);
        QVERIFY(w->Timer1()->isActive());
        QVERIFY(w->Timer1()->isSingleShot());
        QCOMPARE(w->Timer1()->interval(), 1000);
        // Nothing is asked before the timer fires (the request goes out from
        // its action, so it has not reached the server while the timer fires).
        int requestsWhenFired = -1;
        const QMetaObject::Connection fired =
            connect(w->Timer1(), &QTimer::timeout, this, [&] { requestsWhenFired = int(server.requests.size()); });
        QTRY_COMPARE_WITH_TIMEOUT(w->statusLabel()->text(), Latest, FarMs);
        disconnect(fired);
        QCOMPARE(requestsWhenFired, 0);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!w->Timer1()->isActive());
        QVERIFY(!w->ProgressWheel1()->isVisible());
    }

    // "Close" before the timer fires cancels the check; after it, the request
    // goes on and an offer shows the window again.
    void closeCancelsOnlyAPendingCheck() {
        // The answer waits until the window has been closed.
        TestHttpsServer::Reply offer{200, "http://example.com/x|3.0", 0, false, {}};
        offer.held = true;
        server.script(RequestType, offer);
        UpdateCheck::checkFromMenu();
        window()->button2()->click();
        QVERIFY(!window()->isVisible());
        QVERIFY(!window()->Timer1()->isActive());

        UpdateCheck::checkFromMenu();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, FarMs);
        window()->button2()->click();
        QVERIFY(!window()->isVisible());
        QVERIFY(server.release(RequestType));
        QTRY_VERIFY_WITH_TIMEOUT(window()->isVisible(), FarMs);
        QTRY_VERIFY(!checksRunning());
        QVERIFY(shownWindowActive());
        QCOMPARE(window()->statusLabel()->text(), NewVersion);
        QCOMPARE(window()->newVersionURL, QStringLiteral("http://example.com/x"));
        // the cancelled check, had it gone on, would have asked before the second
        QCOMPARE(server.requests.size(), 1);
    }

    void updateNowOpensTheAddressAndHides() {
        answerWith("http://example.com/get|4.0");
        UpdateCheck::createHidden();
        QVERIFY(runCheck());
        UpdateCheck *w = window();
        QVERIFY(w->isVisible());
        w->Timer1()->start(); // as if a menu check were pending: it is cancelled too
        w->button1()->click();
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://example.com/get"))});
        QVERIFY(!w->isVisible());
        QVERIFY(!w->Timer1()->isActive());
    }

    // After an offer: activating the window again resets its texts but no
    // control's visibility; a new check from the menu keeps "Update Now" and
    // its address until the answer "N/A" hides the button.
    void afterAnOffer() {
        answerWith("http://example.com/five|5.0");
        UpdateCheck::createHidden();
        QVERIFY(runCheck());
        UpdateCheck *w = window();
        QCOMPARE(w->statusLabel()->text(), NewVersion);

        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        QCOMPARE(w->statusLabel()->text(), Checking);
        QCOMPARE(w->subStatusLabel()->text(), QString());
        QVERIFY(w->subStatusLabel()->isVisible());
        QVERIFY(w->button1()->isVisible());
        QVERIFY(!w->ProgressWheel1()->isVisible());

        answerWith("N/A", 200, 300);
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        UpdateCheck::checkFromMenu();
        verifyChecking(w);
        QVERIFY(w->button1()->isVisible());
        QCOMPARE(w->subStatusLabel()->text(), QString());
        QCOMPARE(w->newVersionURL, QStringLiteral("http://example.com/five"));
        QTRY_COMPARE_WITH_TIMEOUT(w->statusLabel()->text(), Latest, FarMs);
        QVERIFY(!w->button1()->isVisible());
    }

    // The close box destroys the window with its pending timer; the next use
    // builds a new one from its design, shown.
    void closeBoxDestroysTheWindow() {
        UpdateCheck::checkFromMenu();
        QPointer<UpdateCheck> first = window();
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        UpdateCheck *second = UpdateCheck::instance();
        QVERIFY(second->isVisible());
        QCOMPARE(second->newVersionURL, QString());
        QVERIFY(!second->button1()->isVisible());
        QVERIFY(!second->subStatusLabel()->isVisible());
        QCOMPARE(second->size(), QSize(464, 121));

        // The first window's timer, had it outlived the window, would have
        // asked before a check started now.
        answerWith("N/A");
        UpdateCheck::checkFromMenu();
        QTRY_COMPARE_WITH_TIMEOUT(second->statusLabel()->text(), Latest, FarMs);
        QCOMPARE(server.requests.size(), 1);
    }

    // Escape and Return press neither button.
    void keysPressNoButton() {
        answerWith("http://example.com/k|6.0");
        UpdateCheck::createHidden();
        QVERIFY(runCheck());
        UpdateCheck *w = window();
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(w->isVisible());
        QVERIFY(opened.isEmpty());
    }

    // The lines a check writes to the log, in order. The main window's timer
    // writes its own "checking for new updates..." before it starts the
    // check, so the check must not write that line a second time.
    void logLines_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("current") << QByteArray("N/A") << QStringList{"update check response: N/A"};
        QTest::newRow("offer") << QByteArray("http://example.com/get|9.9.9") << QStringList{"update check response: http://example.com/get|9.9.9", "newURL = http://example.com/get"};
        // clang-format on
    }
    void logLines() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, after);
        answerWith(body);
        static QStringList lines;
        lines.clear();
        const TestSupport::DebugLogOn logOn;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
                if (qstrcmp(context.category, "tessaly") == 0)
                    lines << message;
            });
        const bool ran = runCheck();
        qInstallMessageHandler(previous);
        QVERIFY(ran);
        const QString url = QStringLiteral("URL: https://127.0.0.1:%1/WebServices/interface.php"
                                           "?request_type=checkForUpdatesTessaly&version=%2")
                                .arg(server.port())
                                .arg(App::versionString());
        QCOMPARE(lines, QStringList({"requesting new update notification from webservices.", url}) + after);
    }

    // The main window's first activation arms its 5000 ms single shot; later
    // activations do nothing.
    void automaticCheckIsArmedOnce() {
        app.updateRequested = false;
        QTimer timer1;
        UpdateCheck::armAutomaticCheck(&timer1);
        QVERIFY(app.updateRequested);
        QVERIFY(timer1.isActive());
        QVERIFY(timer1.isSingleShot());
        QCOMPARE(timer1.interval(), 5000);
        timer1.stop();
        UpdateCheck::armAutomaticCheck(&timer1);
        QVERIFY(!timer1.isActive());
    }
};

TESSALY_TEST_MAIN(TestOnlineUpdate)
#include "tst_online_update.moc"
