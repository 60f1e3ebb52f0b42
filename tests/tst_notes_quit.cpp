#include "App.h"
#include "MenuBar1.h"
#include "MsgBox.h"
#include "ProjectPictures.h"
#include "Settings.h"
#include "Strings.h"
#include "DBUtils.h"
#include "CustomListBox.h"
#include "NotesEditWindow.h"
#include "Window1.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

// Quitting the program while the notes editor is open. Quitting ends every
// event loop of the process for good, so this runs in a test program of its
// own, as its only test.
class TestNotesQuit : public TestSupport::WindowTest {
    Q_OBJECT

    // Opens the editor as the notes icon does and runs the steps once it is
    // shown modal; an editor left open is cancelled.
    static bool edit(qint32 id, const QString &type, const std::function<void(NotesEditWindow *)> &steps) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            NotesEditWindow *e = NotesEditWindow::existingInstance();
            if (!e || !e->isVisible())
                return;
            steps(e);
            if (e->isVisible())
                e->reject();
        });
        timer.start(0);
        return NotesEditWindow::editNoteFor(id, type);
    }

private slots:
    void initTestCase() {
        // Rowids: 1 LU All, 2 LU 1 Zhongfu, 3 LU 7 Lieque.
        QVERIFY(TestSupport::writeWindowFixture(
            resources.path(), {
                                  "INSERT INTO PointInformation (point_name, type) VALUES ('LU All', 'LU')",
                                  "INSERT INTO PointInformation (point_name, type) VALUES ('LU 1 Zhongfu', 'LU')",
                                  "INSERT INTO PointInformation (point_name, type) VALUES ('LU 7 Lieque', 'LU')",
                              }));
        QVERIFY(startApp(resources.path()));
        setMsgBoxHandler([](const QString &) {});
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        stopApp();
    }

    // The notes saved before stay, also one saved after a save whose COMMIT
    // failed; the failed text, cancelled after the failure, and the text
    // typed into the editor when Quit is chosen are not written; no
    // transaction is left for the closing of the database to roll back.
    void quitWithTheEditorOpen() {
        QVERIFY(openMainWindow());

        QVERIFY(edit(2, "LU", [](NotesEditWindow *e) {
            typeNote(e, "kept note");
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
        }));

        // Another program reads the file, so the COMMIT of this save fails.
        SqlConnection other;
        QVERIFY(other.open(UserFile::path(UserFile::Kind::Notes), QByteArray(Settings::DatabaseKey),
                           SqlConnection::OpenMode::ReadWrite));
        bool failedAndOpen = false;
        QVERIFY(!edit(3, "LU", [&](NotesEditWindow *e) {
            other.exec("BEGIN");
            other.select("select count(*) from notes");
            typeNote(e, "failed note");
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
            failedAndOpen = e->isVisible();
            other.exec("COMMIT");
            QTest::mouseClick(e->CancelIcon, Qt::LeftButton);
        }));
        QVERIFY(failedAndOpen);
        other.close();
        QVERIFY(edit(3, "LU", [](NotesEditWindow *e) {
            typeNote(e, "saved after the failure");
            QTest::mouseClick(e->SaveIcon, Qt::LeftButton);
        }));

        bool typed = false;
        const ListItemSupervisor *treeBefore = list()->LIS.get();
        QVERIFY(!edit(1, "LU", [&](NotesEditWindow *e) {
            typeNote(e, "typed before quitting");
            typed = e->NotesTextArea->toPlainText() == "typed before quitting";
            MenuBar1::instance()->item("FileQuit")->trigger();
        }));
        QVERIFY(typed);
        QVERIFY(app->quitRequested());
        QVERIFY(!NotesEditWindow::existingInstance()->isVisible());
        QCOMPARE(list()->LIS.get(), treeBefore); // nothing changed, nothing rebuilt
        QVERIFY(!app->myDBUtils->notes.forReading()->inTransaction());

        // The program ends: its connections close; then the file is read anew.
        app->myDBUtils.reset();
        SqlConnection reopened;
        QVERIFY(reopened.open(UserFile::path(UserFile::Kind::Notes), QByteArray(Settings::DatabaseKey),
                              SqlConnection::OpenMode::ReadOnly));
        SqlStatement q = reopened.select("select item_id, item_type, value from notes order by id");
        QStringList rows;
        for (; q.isValid() && !q.atEnd(); q.next())
            rows << QString("%1|%2|%3").arg(q.integer(0)).arg(q.text(1), q.text(2));
        QCOMPARE(rows, (QStringList{"2|LU|kept note", "3|LU|saved after the failure"}));
    }
};

TESSALY_TEST_MAIN(TestNotesQuit)
#include "tst_notes_quit.moc"
