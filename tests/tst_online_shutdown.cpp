#include "AboutBox.h"
#include "App.h"
#include "LicenseAgreement.h"
#include "MenuBar1.h"
#include "MsgBox.h"
#include "NotesEditWindow.h"
#include "Window1.h"
#include "UpdateCheck.h"
#include "WebServiceSettings.h"
#include "CreateNewQuizWindow.h"
#include "QuizMenu.h"
#include "TestHttpsServer.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using TestSupport::TestHttpsServer;

namespace {
constexpr int ConnectMs = 400;
constexpr int TokenMs = 800;
constexpr int PostMs = 4000;       // the post hangs: the sending lasts this long
constexpr int OfferDelayMs = 1000; // the update offer arrives well after the close
constexpr int MenuCheckMs = 300;   // the menu's check timer runs out after the close
const QString LicenseId = QStringLiteral("5f1e7c2a-9d0b-4e6f-8a3c-2b7d9e1f0a4c");

// Every window of the program that is shown while it is active.
class ShowWatch : public QObject {
public:
    bool active = false;
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (active && event->type() == QEvent::Show) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow())
                shown.append(QString::fromLatin1(widget->metaObject()->className()));
        }
        return false;
    }
};

QStringList visibleWindows() {
    QStringList names;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->isVisible())
            names.append(QString::fromLatin1(window->metaObject()->className()));
    names.sort();
    return names;
}

bool checksRunning() { return !qApp->findChildren<UpdateCheckThread *>().isEmpty(); }
} // namespace

// Closing the program with its windows open, while the usage records are
// sent to a service that keeps the post waiting and an update offer is on its
// way. Closing ends the run, so this is a test program of its own, with one
// close.
class TestOnlineShutdown : public QObject {
    Q_OBJECT
    QTemporaryDir resources;
    App *app = nullptr;
    TestSupport::TestCertificates certs;
    TestHttpsServer server;

private slots:
    void initTestCase() {
        certs = TestSupport::TestCertificates::make();
        QVERIFY2(certs.ok(), qPrintable(certs.error));
        QVERIFY(server.listen(certs.serverCert, certs.serverKey));
        server.script(QStringLiteral("authRequest"), {200, "Q7x!k2Lm9Z", 0, false, {}});
        server.script(QStringLiteral("sendUsageStats"), {200, {}, 0, true, {}});
        server.script(QStringLiteral("checkForUpdatesTessaly"),
                      {200, "http://example.com/tessaly-9.dmg|9.0", OfferDelayMs, false, {}});
        WebServiceSettings settings = WebServiceSettings::defaults();
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server.port();
        settings.extraCaCertificates = {certs.ca};
        settings.connectionCheckTimeoutMs = ConnectMs;
        settings.tokenTimeoutMs = TokenMs;
        settings.postTimeoutMs = PostMs;
        settings.updateCheckTimeoutMs = 3 * OfferDelayMs;
        WebServiceSettings::setCurrent(settings);

        // Rowids: 1 LU All, 2 LU 1 Zhongfu.
        QVERIFY(TestSupport::writeWindowFixture(
            resources.path(), {
                                  "INSERT INTO PointInformation (point_name, type) VALUES ('LU All', 'LU')",
                                  "INSERT INTO PointInformation (point_name, type) VALUES ('LU 1 Zhongfu', 'LU')",
                              }));
        app = TestSupport::startApp(resources.path());
        QVERIFY(!app->quitRequested());
        app->licenseID = LicenseId;  // so that the main window records and sends
        app->updateRequested = true; // the test starts the automatic check itself
        setMsgBoxHandler([](const QString &) {});
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        WebServiceSettings::setCurrent(WebServiceSettings::defaults());
    }

    // Every window hides the moment the user quits, and stays hidden while
    // the records are sent; an update offer that arrives meanwhile, and the
    // menu's check whose timer runs out meanwhile, show nothing.
    void closingHidesEveryWindowAndShowsNoneAgain() {
        Window1 *w = Window1::instance();
        w->Setup(false);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        AboutBox::instance()->show();
        LicenseAgreement::instance()->show();
        QuizMenu::openNewQuizWindow();
        UpdateCheck::checkFromMenu();
        // The menu's check is held back until the close is near (its timer is
        // started again below): on a slow machine its second would otherwise
        // run out before the editor opens and ask once more.
        UpdateCheck::instance()->Timer1()->stop();
        UpdateCheck::startAutomaticCheck();
        QVERIFY(checksRunning());

        ShowWatch watch;
        qApp->installEventFilter(&watch);
        QStringList before, atClose, whilePosting, afterOffer;
        bool offerPending = false, sendingAfterOffer = false;
        QPointer<QTimer> menuTimer;
        QTimer inEditor;
        inEditor.setSingleShot(true);
        connect(&inEditor, &QTimer::timeout, this, [&] {
            // The notes editor is open, modal, over the others.
            before = visibleWindows();
            menuTimer = UpdateCheck::instance()->Timer1();
            menuTimer->start(MenuCheckMs);
            watch.active = true;
            MenuBar1::instance()->item(QStringLiteral("FileQuit"))->trigger();
            atClose = visibleWindows();
            offerPending = checksRunning();
            // Waits at most so long; what the windows show is judged below.
            static_cast<void>(
                QTest::qWaitFor([&] { return !server.requestsOfType(QStringLiteral("sendUsageStats")).isEmpty(); },
                                ConnectMs + TokenMs + 2000));
            whilePosting = visibleWindows();
            static_cast<void>(QTest::qWaitFor([] { return !checksRunning(); }, 3 * OfferDelayMs + 1000));
            // past the menu's check timer too: run out, or gone with its window
            static_cast<void>(
                QTest::qWaitFor([&] { return !menuTimer || !menuTimer->isActive(); }, MenuCheckMs + 2000));
            afterOffer = visibleWindows();
            sendingAfterOffer = !app->quitRequested();
        });
        inEditor.start(0);
        QVERIFY(!NotesEditWindow::editNoteFor(2, QStringLiteral("LU"))); // ended by the close, nothing saved

        const QStringList open = {"AboutBox",        "CreateNewQuizWindow", "LicenseAgreement",
                                  "NotesEditWindow", "UpdateCheck",         "Window1"};
        for (const QString &name : open)
            QVERIFY2(before.contains(name), qPrintable(name + QStringLiteral(" was not open: ") + before.join(' ')));
        QCOMPARE(atClose, QStringList());
        QVERIFY(offerPending);
        QCOMPARE(whilePosting, QStringList());
        QCOMPARE(afterOffer, QStringList());
        QVERIFY2(sendingAfterOffer, "the offer must arrive while the records are still being sent");
        QCOMPARE(watch.shown, QStringList());

        // The sending ends by the post's deadline, and then the run.
        QTRY_VERIFY_WITH_TIMEOUT(app->quitRequested(), PostMs + 2000);
        // no check after the close (one would have arrived by now)
        QCOMPARE(server.requestsOfType(QStringLiteral("checkForUpdatesTessaly")).size(), 1);
        QCOMPARE(app->exitCode(), 0);
        QCOMPARE(server.requestsOfType(QStringLiteral("sendUsageStats")).size(), 1);
        QCOMPARE(visibleWindows(), QStringList());
        QCOMPARE(watch.shown, QStringList());
        qApp->removeEventFilter(&watch);
    }
};

TESSALY_TEST_MAIN(TestOnlineShutdown)
#include "tst_online_shutdown.moc"
