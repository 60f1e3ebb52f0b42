#include "AboutBox.h"
#include "App.h"
#include "LicenseAgreement.h"
#include "MenuBar1.h"
#include "MsgBox.h"
#include "Settings.h"
#include "DBUtils.h"
#include "Window1.h"
#include "UpdateCheck.h"
#include "UsageStats.h"
#include "CreateNewQuizWindow.h"
#include "ManageQuizWindow.h"
#include "QuizMenu.h"
#include "QuizWindow.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

namespace {

// Stands in for the main window: it counts the close events that reach it
// and, as the main window's close handling does, hides every window.
class MainStandIn : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override {
        ++closes;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->hide();
        event->accept();
    }
};

QStringList visibleWindows() {
    QStringList names;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            names << (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                     : window->objectName());
    return names;
}

} // namespace

// Quitting from every window of the program: Ctrl+Q and the File menu's
// Quit reach the main window's close handling, also while the main window is
// hidden behind a quiz or a modal window is in front, and no window stays
// on screen. Quitting for real ends every event loop of the process for
// good, so the windows first quit into a stand-in for the main window, and
// the real quit during a quiz run comes last.
class TestQuizQuit : public TestSupport::WindowTest {
    Q_OBJECT

    QuizWindow *beginRun() {
        QuizMenu::openQuizEditor("Lung");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QTest::mouseClick(e->ImagesRadio, Qt::LeftButton);
        QTest::mouseClick(e->BevelButton1, Qt::LeftButton);
        return QuizWindow::existingInstance();
    }

    // Shows the window that the quit is made from, in front.
    QWidget *open(const QString &window) {
        w->show();
        QWidget *shown = nullptr;
        if (window == "About") {
            MenuBar1::instance()->item("FileAboutTessaly")->trigger();
            shown = AboutBox::instance();
        } else if (window == "licence") {
            shown = LicenseAgreement::instance();
            shown->show();
        } else if (window == "update") {
            UpdateCheck *update = UpdateCheck::instance();
            update->Show();
            shown = update;
        } else if (window == "new quiz") {
            QuizMenu::openNewQuizWindow();
            shown = CreateNewQuizWindow::instance();
        } else if (window == "quiz editor") {
            QuizMenu::openQuizEditor("Lung");
            shown = ManageQuizWindow::instance();
        } else if (window == "quiz run") {
            shown = beginRun();
        }
        if (shown) {
            shown->raise();
            shown->activateWindow();
        }
        return shown;
    }

    // Ctrl+Q pressed in the window, or Alt+F and the Quit item's letter.
    static void quitFrom(QWidget *window, bool byMenu) {
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        if (!byMenu) {
            QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
            return;
        }
        QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QString("FileMenu"));
        QTest::keyClick(menu, Qt::Key_Q);
    }

private slots:
    void initTestCase() {
        QVERIFY(TestSupport::writeWindowFixture(
            resources.path(), {
                                  "INSERT INTO PointInformation (point_name, type) VALUES ('LU All', 'LU')",
                                  "INSERT INTO PointInformation (point_name, type) VALUES ('LU 1 Zhongfu', 'LU')",
                                  "INSERT INTO PointInformation (point_name, type) VALUES ('LU 7 Lieque', 'LU')",
                              }));
        QVERIFY(startApp(resources.path()));
        app->licenseID = "test-installation"; // the main window keeps a usage record
        setMsgBoxHandler([](const QString &) {});
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec("insert into Quiz(name) values ('Lung')"));
        QVERIFY(
            app->myDBUtils->quizzes.forWriting()->exec("insert into QuizItem(quiz_id, item_id) values (1, 2), (1, 3)"));
        QVERIFY(openMainWindow());
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        stopApp();
    }

    // The quiz windows carry the program's File and Edit menus with the very
    // items of the main window's menu bar.
    void quizWindowsShowTheMenus() {
        QuizMenu::openNewQuizWindow();
        QuizMenu::openQuizEditor("Lung");
        QuizWindow *q = beginRun();
        QVERIFY(q);
        const QList<QWidget *> windows = {CreateNewQuizWindow::instance(), ManageQuizWindow::instance(), q};
        for (QWidget *window : windows) {
            auto *bar = window->findChild<WindowMenuBar *>();
            QVERIFY2(bar && !bar->isHidden() && bar->geometry().top() == 0, qPrintable(window->objectName()));
            QCOMPARE(bar->actions().size(), 2);
            for (int m = 0; m < 2; ++m)
                QCOMPARE(bar->actions().at(m)->menu()->actions(),
                         MenuBar1::instance()->actions().at(m)->menu()->actions());
            QCOMPARE(bar->contentArea()->geometry().top(), bar->barHeight());
        }
        QTest::mouseClick(q->ExitQuizButton, Qt::LeftButton);
        ManageQuizWindow::instance()->hide();
        CreateNewQuizWindow::instance()->hide();
    }

    // Every window quits: the main window's close handling runs once, even
    // while it is hidden or a modal window blocks it, and every window goes.
    void quitFromEveryWindow_data() {
        // clang-format off
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("byMenu");
        for (const char *window : {"About", "licence", "update", "new quiz", "quiz editor", "quiz run"})
            QTest::addRow("%s, Ctrl+Q", window) << window << false;
        for (const char *window : {"new quiz", "quiz editor", "quiz run"})
            QTest::addRow("%s, File > Quit", window) << window << true;
        // clang-format on
    }
    void quitFromEveryWindow() {
        QFETCH(QString, window);
        QFETCH(bool, byMenu);
        MainStandIn standIn;
        MenuBar1::instance()->setMainWindow(&standIn);
        QWidget *shown = open(window);
        QVERIFY(shown && shown->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), shown);
        if (window == "About")
            QCOMPARE(QApplication::activeModalWidget(), shown);
        if (window == "quiz run")
            QVERIFY(!w->isVisible());

        quitFrom(shown, byMenu);
        MenuBar1::instance()->setMainWindow(w);
        QCOMPARE(standIn.closes, 1);
        QCOMPARE(visibleWindows(), QStringList());
        QVERIFY(!app->quitRequested());
    }

    // Ctrl+Q during a quiz run ends the program the normal way: the main
    // window's usage record is finished, and then the program quits.
    void quitDuringRunEndsTheProgram() {
        QuizWindow *q = open("quiz run") ? QuizWindow::existingInstance() : nullptr;
        QVERIFY(q && q->isVisible());
        // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): QVERIFY above returns on a null q
        QTest::mouseClick(q->RevealSolutionButton, Qt::LeftButton);
        QTRY_COMPARE(QApplication::activeWindow(), q);
        QVERIFY(!w->isVisible());

        auto records = [] {
            QStringList rows;
            SqlConnection db;
            if (!db.open(UsageStats::statsPath("Tessaly"), QByteArray(Settings::DatabaseKey),
                         SqlConnection::OpenMode::ReadOnly))
                return QStringList{"unreadable"};
            for (SqlStatement r = db.select("select start, stop from stats"); r.isValid() && !r.atEnd(); r.next())
                rows << (r.text(0).isEmpty() ? "?" : "start") +
                            QString(r.isNull(1) || r.text(1).isEmpty() ? "" : "|stop");
            return rows;
        };
        QCOMPARE(records(), QStringList{"start"});

        QTest::keyClick(q->focusWidget() ? q->focusWidget() : q, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(visibleWindows(), QStringList());
        // The record could not be sent (there is no service to reach), so it
        // stays, finished, for the next run to send.
        QCOMPARE(records(), QStringList{"start|stop"});
        QTRY_VERIFY_WITH_TIMEOUT(app->quitRequested(), 20000);
        QCOMPARE(app->exitCode(), 0);
    }
};

TESSALY_TEST_MAIN(TestQuizQuit)
#include "tst_quiz_quit.moc"
