// The program's windows on a real X server with a window manager (run through
// tests/x11/with-x-server): the window manager, not the program, has the last
// word on where a window lands and how large its frame is.

#include "App.h"
#include "CreateNewQuizWindow.h"
#include "DBUtils.h"
#include "ManageQuizWindow.h"
#include "MsgBox.h"
#include "QuizWindow.h"
#include "TestSupport.h"
#include "Window1.h"
#include "myIconCanvas.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

class TestX11Windows : public TestSupport::WindowTest {
    Q_OBJECT
    QStringList messages;

    // Chooses the item of the quiz icon's menu, as the user does.
    void chooseFromQuizMenu(const QString &item) {
        QString failure = QStringLiteral("no menu");
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                if (action->text() == item) {
                    failure.clear();
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return;
                }
            failure = QStringLiteral("no item ") + item;
            menu->close();
        });
        QTest::mouseClick(control<myIconCanvas>("QuizIcon"), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The frame as the X server has it. The widget's own copy of its frame
    // is renewed only when the window moves or is resized, so it can stay
    // without the frame that the window manager put around it afterwards.
    static QRect frameOf(QWidget *window) { return window->windowHandle()->frameGeometry(); }

    static QString text(const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(TestSupport::writeWindowFixture(resources.path(), {}));
        QVERIFY(TestSupport::insertRows(QDir(resources.path()).filePath("tu.dat"),
                                        "INSERT INTO PointInformation (rowid, point_name, type, location) "
                                        "VALUES (?, ?, ?, ?)",
                                        {{1, "LU 1 Zhongfu", "LU", "Below the clavicle"}}));
        QVERIFY(startApp(resources.path()));
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec("insert into Quiz(name) values ('Lung')"));
        QVERIFY(app->myDBUtils->quizzes.forWriting()->exec(
            "insert into QuizItem (quiz_id, item_id) select max(id), 1 from Quiz"));
        QVERIFY(openMainWindow());
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        stopApp();
    }

    void cleanup() {
        if (auto *e = ManageQuizWindow::existingInstance())
            e->hide();
        if (auto *n = CreateNewQuizWindow::existingInstance())
            n->hide();
        w->showNormal();
        QVERIFY(messages.isEmpty());
    }

    // The quiz editor and the new-quiz window open wholly on the screen,
    // frame and title bar included, wherever the main window stands: in the
    // middle, pushed into a corner, partly off the screen, or maximized.
    void quizWindowsOnScreen_data() {
        // clang-format off
        QTest::addColumn<QString>("item");  // of the quiz icon's menu
        QTest::addColumn<QPoint>("mainAt"); // the main window's corner; none: maximized
        const QList<std::pair<const char *, QPoint>> places = {{"middle", QPoint(128, 73)},
                                                               {"lower right corner", QPoint(600, 300)},
                                                               {"partly off the screen", QPoint(-300, -40)},
                                                               {"maximized", QPoint()}};
        for (const auto &[where, at] : places) {
            QTest::addRow("quiz editor, main window %s", where) << "Lung" << at;
            QTest::addRow("new quiz, main window %s", where) << "Create New Quiz..." << at;
        }
        // clang-format on
    }
    void quizWindowsOnScreen() {
        QFETCH(QString, item);
        QFETCH(QPoint, mainAt);
        if (mainAt.isNull()) {
            w->showMaximized();
            QTRY_VERIFY(w->windowHandle()->windowStates().testFlag(Qt::WindowMaximized));
        } else {
            w->showNormal();
            QTRY_VERIFY(!w->isMaximized());
            w->move(mainAt);
        }
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());

        chooseFromQuizMenu(item);
        QWidget *window = item == "Lung" ? static_cast<QWidget *>(ManageQuizWindow::existingInstance())
                                         : CreateNewQuizWindow::existingInstance();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window manager has framed it: a title bar above its own area.
        QTRY_VERIFY(frameOf(window).top() < window->geometry().top());
        const QRect available = window->screen()->availableGeometry();
        QTRY_VERIFY2(available.contains(frameOf(window)),
                     qPrintable(QStringLiteral("%1 at %2, screen %3")
                                    .arg(window->windowTitle(), text(frameOf(window)), text(available))));
    }

    // The quiz window takes the main window's frame, but opens wholly on the
    // screen with Exit Quiz in reach also when the main window stands partly
    // off the screen: moved in, its size kept. A frame on the screen is taken
    // as it is.
    void quizWindowInReach_data() {
        // clang-format off
        QTest::addColumn<QPoint>("mainAt");   // the corner of the main window's own area
        QTest::addColumn<bool>("onScreen");   // the main window wholly on the screen
        QTest::newRow("main window in the middle") << QPoint(128, 73) << true;
        QTest::newRow("main window partly off the bottom") << QPoint(211, 500) << false;
        QTest::newRow("main window partly off the left") << QPoint(-367, 100) << false;
        QTest::newRow("main window off the bottom left corner") << QPoint(-367, 600) << false;
        // clang-format on
    }
    void quizWindowInReach() {
        QFETCH(QPoint, mainAt);
        QFETCH(bool, onScreen);
        w->showNormal();
        QTRY_VERIFY(!w->isMaximized());
        const QRect place(mainAt, QSize(1024, 700));
        w->setGeometry(place);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_COMPARE(w->windowHandle()->geometry(), place); // where X has it
        const QRect available = w->screen()->availableGeometry();
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());

        chooseFromQuizMenu("Lung");
        ManageQuizWindow *editor = ManageQuizWindow::existingInstance();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QTest::mouseClick(editor->BevelButton1, Qt::LeftButton);
        QuizWindow *quiz = QuizWindow::existingInstance();
        QVERIFY(quiz);
        QVERIFY(QTest::qWaitForWindowExposed(quiz));
        QTRY_VERIFY(frameOf(quiz).top() < quiz->geometry().top());
        // (The main window's own area is compared: its frame as Qt has it
        // can still be the one it had maximized, in an earlier row.)
        if (onScreen)
            QTRY_COMPARE(quiz->windowHandle()->geometry(), place);
        QTRY_VERIFY2(
            available.contains(frameOf(quiz)),
            qPrintable(QStringLiteral("quiz window at %1, screen %2").arg(text(frameOf(quiz)), text(available))));
        QCOMPARE(quiz->windowHandle()->geometry().size(), place.size());
        const QRect exit(quiz->ExitQuizButton->mapToGlobal(QPoint(0, 0)), quiz->ExitQuizButton->size());
        QVERIFY2(available.contains(exit), qPrintable(QStringLiteral("Exit Quiz at ") + text(exit)));

        QTest::mouseClick(quiz->ExitQuizButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!quiz->isVisible());
    }
};

TESSALY_TEST_MAIN(TestX11Windows)
#include "tst_x11_windows.moc"
