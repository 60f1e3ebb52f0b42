#include "App.h"
#include "MenuBar1.h"
#include "MsgBox.h"
#include "ProjectPictures.h"
#include "Settings.h"
#include "Strings.h"
#include "DBUtils.h"
#include "CreateNewQuizWindow.h"
#include "ManageQuizWindow.h"
#include "QuizMenu.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QRgb SaveColour = 0xff00aa00;
const QRgb CancelColour = 0xffaa0000;
const QRgb BackgroundColour = 0xffd8e4f0;
const QString DatabaseError = "Sorry, there was a database error.  Please try again.";

// The content rows by rowid. LU is an ordinary channel; ST has a point with
// an apostrophe; HT has its overview entry alone; "Extra" has no overview
// entry; BL has more points than a list shows at once.
const int BladderPoints = 60;
const QStringList Rows =
    QStringList{
        "",               // rowids start at 1
        "LU All",         // 1
        "LU 1 Zhongfu",   // 2
        "LU 5 Chize",     // 3
        "LU 7 Lieque",    // 4
        "ST All",         // 5
        "ST 25 Tian'shu", // 6
        "ST 36 Zusanli",  // 7
        "HT All",         // 8
        "EX 1 Yintang",   // 9
        "EX 2 Taiyang",   // 10
        "Back Shu",       // 11, a chart
    } +
    [] {
        QStringList bladder; // 12 to 71: BL 1 to BL 60
        for (int n = 1; n <= BladderPoints; ++n)
            bladder << QString("BL %1").arg(n);
        return bladder;
    }();

QString typeOf(int rowid) {
    if (rowid <= 4)
        return "LU";
    if (rowid <= 7)
        return "ST";
    if (rowid == 8)
        return "HT";
    if (rowid <= 10)
        return "Extra";
    if (rowid == 11)
        return "Charts";
    return "BL";
}

void writeQuizFixture(const QString &folder) {
    QVERIFY(TestSupport::writeWindowFixture(folder, {}));
    QList<QVariantList> points;
    for (int rowid = 1; rowid < Rows.size(); ++rowid)
        points.append({rowid, Rows[rowid], typeOf(rowid), "somewhere"});
    QVERIFY(TestSupport::insertRows(QDir(folder).filePath("tu.dat"),
                                    "INSERT INTO PointInformation (rowid, point_name, type, location) "
                                    "VALUES (?, ?, ?, ?)",
                                    points));

    QVERIFY(TestSupport::savePicture(folder, "save_icon", SaveColour));
    QVERIFY(TestSupport::savePicture(folder, "save_over", 0xff00ff00));
    QVERIFY(TestSupport::savePicture(folder, "cancel_icon", CancelColour));
    QVERIFY(TestSupport::savePicture(folder, "cancel_over", 0xffff0000));
    QVERIFY(TestSupport::savePicture(folder, "BkgFade", BackgroundColour, 64, 64));
}

int rowidOf(const QString &name) { return int(Rows.indexOf(name)); }

QStringList texts(const QListWidget *list) {
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

} // namespace

// The new-quiz window, the quiz editor and the quiz icon's menu, through
// their real widgets: creating quizzes, the membership rules as points are
// added and removed channel by channel, deleting a quiz, and writes that
// fail.
class TestQuiz : public QObject {
    Q_OBJECT
    QTemporaryDir resources;
    App *app = nullptr;
    // A second connection to the quiz file: it sets quizzes up, reads what
    // was stored and holds the locks that make a write fail.
    SqlConnection other;
    QStringList messages;

    int makeQuiz(const QString &name, const QStringList &points) {
        if (!other.exec("insert into Quiz(name) values (?)", {name}))
            return -1;
        const SqlStatement q = other.select("select max(id) from Quiz");
        const int id = q.integer(0);
        for (const QString &point : points)
            other.exec("insert into QuizItem (quiz_id, item_id) values (?, ?)", {id, rowidOf(point)});
        return id;
    }

    // The names of the quiz's stored items in ascending rowid, duplicates
    // included.
    QStringList stored(int quizID) {
        QStringList names;
        for (SqlStatement q = other.select("select item_id from QuizItem where quiz_id = ? order by item_id", {quizID});
             q.isValid() && !q.atEnd(); q.next()) {
            const int id = q.integer(0);
            names << (id > 0 && id < Rows.size() ? Rows[id] : QString::number(id));
        }
        return names;
    }

    int rowCount(const QString &sql, const QVariantList &params = {}) {
        const SqlStatement q = other.select(sql, params);
        return q.isValid() && !q.atEnd() ? q.integer(0) : -1;
    }

    static void select(QListWidget *list, const QStringList &names) {
        list->clearSelection();
        for (const QString &name : names) {
            const auto found = list->findItems(name, Qt::MatchExactly);
            QVERIFY2(found.size() == 1, qPrintable(name));
            found.first()->setSelected(true);
        }
    }

    // Selects a run of rows as a user does, by a click on the first and a
    // Shift-click on the last, and double-clicks the last one with Shift
    // still held, so that the run stays selected.
    static void doubleClickRun(QListWidget *list, const QStringList &names) {
        QVERIFY(!names.isEmpty());
        auto centre = [list](const QString &name) {
            const auto found = list->findItems(name, Qt::MatchExactly);
            return found.isEmpty() ? QPoint() : list->visualItemRect(found.first()).center();
        };
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(names.first()));
        if (names.size() > 1) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(names.last()));
            QStringList chosen;
            for (QListWidgetItem *item : list->selectedItems())
                chosen << item->text();
            chosen.sort();
            QStringList wanted = names;
            wanted.sort();
            QCOMPARE(chosen, wanted);
        }
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, names.size() > 1 ? Qt::ShiftModifier : Qt::NoModifier,
                           centre(names.last()));
    }

    // Runs the steps once the next modal dialog is shown.
    static void whenModal(const std::function<void(QWidget *)> &steps) {
        QTimer::singleShot(0, [steps] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal)
                steps(modal);
        });
    }

    static QPushButton *buttonOf(QWidget *dialog, const QString &text) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

private slots:
    void initTestCase() {
        writeQuizFixture(resources.path());
        app = TestSupport::startApp(resources.path());
        QVERIFY(!app->quitRequested());
        QVERIFY(other.open(UserFile::path(UserFile::Kind::Quizzes), QByteArray(Settings::DatabaseKey),
                           SqlConnection::OpenMode::ReadWrite));
        setMsgBoxHandler([this](const QString &message) { messages.append(message); });
    }

    void cleanupTestCase() {
        setMsgBoxHandler({});
        delete CreateNewQuizWindow::existingInstance();
        delete ManageQuizWindow::existingInstance();
        other.close();
        delete app;
    }

    void init() {
        messages.clear();
        QVERIFY(other.exec("delete from Quiz"));
        QVERIFY(other.exec("delete from QuizItem"));
    }

    void cleanup() {
        if (other.inTransaction())
            other.exec("ROLLBACK");
        if (auto *w = CreateNewQuizWindow::existingInstance())
            w->hide();
        if (auto *e = ManageQuizWindow::existingInstance())
            e->hide();
    }

    // The two windows as designed: their controls in place, and the new-quiz
    // window's icon buttons over its own background.
    void windowsAsDesigned() {
        CreateNewQuizWindow *n = CreateNewQuizWindow::instance();
        QCOMPARE(CreateNewQuizWindow::instance(), n);
        QCOMPARE(n->windowTitle(), QString("Create A New Quiz"));
        QCOMPARE(n->contentArea()->size(), QSize(600, 331));
        QCOMPARE(n->contentArea()->pos(), QPoint(0, n->menuBar()->barHeight()));
        QVERIFY(!(n->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(n->Label1->text(), QString("New Quiz Name:"));
        QCOMPARE(n->Label1->geometry(), QRect(20, 21, 203, 20));
        QCOMPARE(n->QuizNameField->geometry(), QRect(227, 17, 309, 27));
        QCOMPARE(n->Label2->geometry(), QRect(20, 54, 560, 208));
        QVERIFY(n->Label2->text().startsWith("Quizzes are presented in flashcard-style format"));
        QVERIFY(n->Label2->text().contains("perfect score.  You can create"));
        QCOMPARE(n->SaveIcon->geometry(), QRect(494, 267, 95, 55));
        QCOMPARE(n->CancelIcon->geometry(), QRect(387, 267, 95, 55));
        QCOMPARE(n->getBGHeight(), 331);
        QCOMPARE(n->getBGTopOffset(267), -267);
        const QImage shot = n->grab(QRect(n->contentArea()->pos(), n->contentArea()->size())).toImage();
        QCOMPARE(shot.pixel(494 + 10, 267 + 10), SaveColour);
        QCOMPARE(shot.pixel(387 + 10, 267 + 10), CancelColour);
        QCOMPARE(shot.pixel(300, 290), BackgroundColour);

        ManageQuizWindow *e = ManageQuizWindow::instance();
        QCOMPARE(ManageQuizWindow::instance(), e);
        QCOMPARE(e->windowTitle(), QString("Manage Your Quiz"));
        QCOMPARE(e->contentArea()->size(), QSize(758, 551));
        QCOMPARE(e->size(), QSize(758, 551 + e->menuBar()->barHeight()));
        QCOMPARE(e->ChannelButtons.size(), 15);
        const QStringList captions = {"LU", "ST", "LR", "GV", "LI", "HT", "SP",   "SI",
                                      "BL", "PC", "GB", "KI", "TE", "CV", "Extra"};
        for (int i = 0; i < 15; ++i)
            QCOMPARE(e->ChannelButtons[i]->text(), captions[i]);
        QCOMPARE(e->ChannelButtons[0]->geometry(), QRect(27, 165, 30, 22));
        QCOMPARE(e->ChannelButtons[2]->geometry(), QRect(69, 315, 30, 22));
        QCOMPARE(e->ChannelButtons[14]->geometry(), QRect(27, 376, 72, 22));
        QCOMPARE(e->availablePointsListbox->geometry(), QRect(119, 170, 200, 228));
        QCOMPARE(e->usedPointsListbox->geometry(), QRect(394, 170, 200, 228));
        QCOMPARE(e->AddToQuizButton->geometry(), QRect(327, 267, 59, 22));
        QCOMPARE(e->RemoveItemButton->geometry(), QRect(458, 400, 72, 22));
        QCOMPARE(e->PushButton1->text(), QString("Delete Quiz"));
        QCOMPARE(e->PushButton2->text(), QString("Save And Close"));
        QCOMPARE(e->BevelButton1->geometry(), QRect(265, 491, 211, 46));
        QCOMPARE(e->GroupBox1->geometry(), QRect(178, 424, 394, 51));
        QCOMPARE(e->ImagesRadio->mapTo(e->contentArea(), QPoint(0, 0)), QPoint(241, 448));
        QCOMPARE(e->DescriptionsRadio->mapTo(e->contentArea(), QPoint(0, 0)), QPoint(376, 448));
        QVERIFY(e->ImagesRadio->isChecked());
        QCOMPARE(e->availablePointsListbox->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    // Creating a quiz by Save or by Return: the name is stored exactly as
    // typed, the window hides and the editor opens on the new, empty quiz.
    void createQuiz_data() {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("plain, Save") << "Neck points" << false;
        QTest::newRow("plain, Return") << "Neck points" << true;
        QTest::newRow("apostrophes") << "O'Neil's 'best' points" << false;
        QTest::newRow("blanks kept") << "  padded  " << true;
        QTest::newRow("empty name") << "" << false;
        QTest::newRow("markup shown as typed") << "<b>Bold</b> & co" << true;
        // clang-format on
    }
    void createQuiz() {
        QFETCH(QString, name);
        QFETCH(bool, byReturn);
        QuizMenu::openNewQuizWindow();
        CreateNewQuizWindow *n = CreateNewQuizWindow::instance();
        QVERIFY(n->isVisible());
        QCOMPARE(n->QuizNameField->text(), QString());
        QTest::keyClicks(n->QuizNameField, name);
        if (byReturn)
            QTest::keyClick(n->QuizNameField, Qt::Key_Return);
        else
            QTest::mouseClick(n->SaveIcon, Qt::LeftButton, {}, QPoint(10, 10));

        QVERIFY(messages.isEmpty());
        QVERIFY(!n->isVisible());
        QCOMPARE(n->QuizNameField->text(), name); // Return did not reach the field
        QCOMPARE(QuizMenu::quizNames(), QStringList{name});
        ManageQuizWindow *e = ManageQuizWindow::existingInstance();
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->QuizNameLabel->text(), name);
        QCOMPARE(e->quizID, rowCount("select id from Quiz where name = ?", {name}));
        QVERIFY(e->usedPointsListbox->count() == 0);
        QCOMPARE(texts(e->availablePointsListbox),
                 (QStringList{"LU All", "LU 1 Zhongfu", "LU 5 Chize", "LU 7 Lieque"}));

        // The same name again is refused; the window stays with the name.
        QuizMenu::openNewQuizWindow();
        QTest::keyClicks(n->QuizNameField, name);
        QTest::keyClick(n->QuizNameField, Qt::Key_Return);
        QCOMPARE(messages, QStringList{CreateNewQuizWindow::DuplicateNameMessage});
        QVERIFY(n->isVisible());
        QCOMPARE(n->QuizNameField->text(), name);
        QCOMPARE(QuizMenu::quizNames(), QStringList{name});

        // After an edit, Return saves.
        QTest::keyClicks(n->QuizNameField, "2");
        QTest::keyClick(n->QuizNameField, Qt::Key_Enter);
        QVERIFY(!n->isVisible());
        QCOMPARE(QuizMenu::quizNames(), (QStringList{name, name + "2"}));
        QCOMPARE(e->QuizNameLabel->text(), name + "2");
    }

    // Names that differ only in letter case are different quizzes.
    void namesDifferingInCase() {
        makeQuiz("Neck", {});
        CreateNewQuizWindow *n = CreateNewQuizWindow::instance();
        QuizMenu::openNewQuizWindow();
        QTest::keyClicks(n->QuizNameField, "neck");
        QTest::mouseClick(n->SaveIcon, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(messages.isEmpty());
        QCOMPARE(QuizMenu::quizNames(), (QStringList{"Neck", "neck"}));
    }

    // Cancel and Escape write nothing and keep the name typed; the menu
    // opens the window empty again.
    void cancelNewQuiz_data() {
        // clang-format off
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("Escape") << true;
        // clang-format on
    }
    void cancelNewQuiz() {
        QFETCH(bool, byEscape);
        CreateNewQuizWindow *n = CreateNewQuizWindow::instance();
        QuizMenu::openNewQuizWindow();
        QTest::keyClicks(n->QuizNameField, "Half typed");
        if (byEscape)
            QTest::keyClick(n->QuizNameField, Qt::Key_Escape);
        else
            QTest::mouseClick(n->CancelIcon, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!n->isVisible());
        QCOMPARE(n->QuizNameField->text(), QString("Half typed"));
        QCOMPARE(QuizMenu::quizNames(), QStringList());
        QVERIFY(!ManageQuizWindow::existingInstance() || !ManageQuizWindow::existingInstance()->isVisible());
        QuizMenu::openNewQuizWindow();
        QCOMPARE(n->QuizNameField->text(), QString());
    }

    // "Create New Quiz..." chosen with Return in the quiz menu, which acts
    // on the key's press: the key, held a moment, repeats into the name field
    // that has just taken the keyboard. X11 repeats a key as a release and a
    // press at one time, marked as a repeat or, in a busy program, not.
    // That stores no quiz; only a fresh Return saves.
    void heldReturnFromTheMenuStoresNothing_data() {
        // clang-format off
        QTest::addColumn<bool>("markedAsRepeat");
        QTest::newRow("repeats marked as such") << true;
        QTest::newRow("repeats not marked") << false;
        // clang-format on
    }
    void heldReturnFromTheMenuStoresNothing() {
        QFETCH(bool, markedAsRepeat);
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QTest::keyClick(menu, Qt::Key_Down);
            QCOMPARE(menu->activeAction()->text(), QString("Create New Quiz..."));
            QTest::keyPress(menu, Qt::Key_Return);
            chosen = true;
        });
        QuizMenu::popUp(QPoint(10, 10));
        QVERIFY(chosen);
        CreateNewQuizWindow *n = CreateNewQuizWindow::existingInstance();
        QVERIFY(n && n->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(n->QuizNameField));
        for (quint64 time = 1000; time < 1200; time += 40) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), markedAsRepeat);
            release.setTimestamp(time);
            QCoreApplication::sendEvent(n->QuizNameField, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), markedAsRepeat);
            press.setTimestamp(time);
            QCoreApplication::sendEvent(n->QuizNameField, &press);
        }
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        up.setTimestamp(1230);
        QCoreApplication::sendEvent(n->QuizNameField, &up);
        QCOMPARE(QuizMenu::quizNames(), QStringList());
        QVERIFY(n->isVisible());
        QCOMPARE(n->QuizNameField->text(), QString());
        QVERIFY(messages.isEmpty());

        QTest::keyClicks(n->QuizNameField, "Neck");
        QTest::keyClick(n->QuizNameField, Qt::Key_Return);
        QCOMPARE(QuizMenu::quizNames(), QStringList{"Neck"});
        QVERIFY(!n->isVisible());
    }

    // Return pressed on "Create New Quiz..." in the quiz menu, then the user
    // goes to another program and lets the key go there, unheard. Back in
    // the new-quiz window, his next Return is a fresh one and saves.
    void returnLetGoInAnotherProgram() {
        QTimer::singleShot(0, [] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyPress(menu, Qt::Key_Return);
            }
        });
        QuizMenu::popUp(QPoint(10, 10));
        CreateNewQuizWindow *n = CreateNewQuizWindow::existingInstance();
        QVERIFY(n && n->isVisible());
        QTRY_VERIFY(n->isActiveWindow());

        // Another program takes the keyboard and gives it back, as the
        // window system tells the application.
        for (const QEvent::Type type : {QEvent::ApplicationDeactivate, QEvent::ApplicationActivate}) {
            QEvent change(type);
            QCoreApplication::sendEvent(qApp, &change);
        }

        QTest::keyClicks(n->QuizNameField, "Neck");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        press.setTimestamp(5000);
        QCoreApplication::sendEvent(n->QuizNameField, &press);
        QCOMPARE(QuizMenu::quizNames(), QStringList{"Neck"});
        QVERIFY(!n->isVisible());
        QVERIFY(messages.isEmpty());
    }

    // A quiz that cannot be stored is not reported as made: the user is
    // told, the window stays with the name, and no editor opens.
    void createQuizFails() {
        CreateNewQuizWindow *n = CreateNewQuizWindow::instance();
        QuizMenu::openNewQuizWindow();
        QTest::keyClicks(n->QuizNameField, "Locked out");
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        QTest::mouseClick(n->SaveIcon, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(other.exec("ROLLBACK"));
        QCOMPARE(messages, QStringList{DatabaseError});
        QVERIFY(n->isVisible());
        QCOMPARE(n->QuizNameField->text(), QString("Locked out"));
        QVERIFY(!ManageQuizWindow::existingInstance() || !ManageQuizWindow::existingInstance()->isVisible());
        QCOMPARE(QuizMenu::quizNames(), QStringList());

        // Once the file is free, Save works.
        QTest::mouseClick(n->SaveIcon, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(QuizMenu::quizNames(), QStringList{"Locked out"});
        QVERIFY(!n->isVisible());
    }

    // The quiz icon's menu: "Create New Quiz..." alone without quizzes;
    // otherwise a separator and every name in stored order. A choice opens
    // its own quiz, whatever the name looks like.
    void quizMenu() {
        {
            std::unique_ptr<QMenu> menu(QuizMenu::createMenu());
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), QString("Create New Quiz..."));
        }
        makeQuiz("Zeta", {"LU 1 Zhongfu"});
        makeQuiz("Create New Quiz...", {"ST 36 Zusanli"});
        makeQuiz("R&D", {"EX 1 Yintang"});
        makeQuiz("Alpha", {});
        QCOMPARE(QuizMenu::quizNames(), (QStringList{"Zeta", "Create New Quiz...", "R&D", "Alpha"}));

        std::unique_ptr<QMenu> menu(QuizMenu::createMenu());
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 6);
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->text(), QString("Zeta"));
        QCOMPARE(actions[4]->text(), QString("R&&D"));

        // The quiz named like the first item opens that quiz.
        QuizMenu::itemChosen(actions[3]);
        ManageQuizWindow *e = ManageQuizWindow::existingInstance();
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->QuizNameLabel->text(), QString("Create New Quiz..."));
        QCOMPARE(texts(e->usedPointsListbox), QStringList{"ST 36 Zusanli"});
        QVERIFY(!CreateNewQuizWindow::existingInstance() || !CreateNewQuizWindow::existingInstance()->isVisible());

        // Another quiz is shown in the same editor.
        QuizMenu::itemChosen(actions[4]);
        QCOMPARE(ManageQuizWindow::instance(), e);
        QCOMPARE(e->QuizNameLabel->text(), QString("R&D"));
        QCOMPARE(texts(e->usedPointsListbox), QStringList{"EX 1 Yintang"});

        // The first item opens the new-quiz window, emptied.
        CreateNewQuizWindow::instance()->QuizNameField->setText("left over");
        QuizMenu::itemChosen(actions[0]);
        QVERIFY(CreateNewQuizWindow::instance()->isVisible());
        QCOMPARE(CreateNewQuizWindow::instance()->QuizNameField->text(), QString());

        QuizMenu::itemChosen(nullptr); // nothing chosen: nothing happens
    }

    // A long name is cut at its end in the quiz menu to at most sixty
    // average characters of the menu's font, or half the screen's width
    // when that is less; not much shorter.
    void longNameShownWidth_data() {
        // clang-format off
        QTest::addColumn<int>("pixelSize");      // the menu's font
        QTest::addColumn<bool>("halfTheScreen"); // the screen, not sixty characters, limits it
        QTest::newRow("small font: sixty characters") << 8 << false;
        QTest::newRow("large font: half the screen") << 30 << true;
        // clang-format on
    }
    void longNameShownWidth() {
        QFETCH(int, pixelSize);
        QFETCH(bool, halfTheScreen);
        const QFont menuFont = QApplication::font("QMenu");
        QFont font = menuFont;
        font.setPixelSize(pixelSize);
        QApplication::setFont(font, "QMenu");
        const auto restore = qScopeGuard([&menuFont] { QApplication::setFont(menuFont, "QMenu"); });
        const QString name = QString("Lung and Large Intestine ").repeated(12);
        makeQuiz(name, {});

        std::unique_ptr<QMenu> menu(QuizMenu::createMenu());
        QCOMPARE(menu->actions().size(), 3);
        const QString shown = menu->actions()[2]->text();
        QVERIFY2(shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1)), qPrintable(shown));
        // Measured in the font that the menu is shown in.
        menu->ensurePolished();
        QCOMPARE(menu->font().pixelSize(), pixelSize);
        const QFontMetrics metrics = menu->fontMetrics();
        const int sixty = 60 * metrics.averageCharWidth();
        const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
        QCOMPARE(half < sixty, halfTheScreen);
        const int limit = qMin(sixty, half);
        const int width = metrics.horizontalAdvance(shown);
        const QString report = QString("%1 px shown, limit %2 px").arg(width).arg(limit);
        QVERIFY2(width <= limit, qPrintable(report));
        QVERIFY2(width > limit - 3 * metrics.averageCharWidth(), qPrintable(report));
    }

    // Opening a quiz: its name in the label as stored, "LU" chosen alone,
    // the quiz's points of every channel in rowid order, and the channel's
    // points that are not in the quiz, the overview entry among them.
    void openQuiz_data() {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<bool>("found");
        QTest::newRow("plain") << "Mixed" << "Mixed" << true;
        QTest::newRow("apostrophe") << "Tian'shu's quiz" << "Tian'shu's quiz" << true;
        QTest::newRow("doubled apostrophe finds nothing") << "Tian'shu's quiz" << "Tian''shu''s quiz" << false;
        QTest::newRow("other letter case finds nothing") << "Mixed" << "mixed" << false;
        // clang-format on
    }
    void openQuiz() {
        QFETCH(QString, name);
        QFETCH(QString, lookup);
        QFETCH(bool, found);
        const int id = makeQuiz(name, {"EX 1 Yintang", "ST 36 Zusanli", "LU 5 Chize"});
        ManageQuizWindow *e = ManageQuizWindow::instance();
        e->loadMeridian("ST");
        QuizMenu::openQuizEditor(lookup);
        QCOMPARE(e->quizID, found ? id : -1);
        QCOMPARE(e->QuizNameLabel->text(), lookup);
        QCOMPARE(e->meridianDesignator, QString("LU"));
        for (int i = 0; i < 15; ++i)
            QCOMPARE(e->ChannelButtons[i]->isChecked(), i == 0);
        if (found) {
            QCOMPARE(texts(e->usedPointsListbox), (QStringList{"LU 5 Chize", "ST 36 Zusanli", "EX 1 Yintang"}));
            QCOMPARE(texts(e->availablePointsListbox), (QStringList{"LU All", "LU 1 Zhongfu", "LU 7 Lieque"}));
        } else {
            QCOMPARE(texts(e->usedPointsListbox), QStringList());
            QCOMPARE(texts(e->availablePointsListbox),
                     (QStringList{"LU All", "LU 1 Zhongfu", "LU 5 Chize", "LU 7 Lieque"}));
        }

        // Pressing the chosen button again keeps it down; another moves
        // the choice.
        QTest::mouseClick(e->ChannelButtons[0], Qt::LeftButton);
        QVERIFY(e->ChannelButtons[0]->isChecked());
        QTest::mouseClick(e->ChannelButtons[14], Qt::LeftButton);
        QCOMPARE(e->meridianDesignator, QString("Extra"));
        QVERIFY(!e->ChannelButtons[0]->isChecked());
        QVERIFY(e->ChannelButtons[14]->isChecked());
        QCOMPARE(texts(e->availablePointsListbox),
                 found ? QStringList{"EX 2 Taiyang"} : (QStringList{"EX 1 Yintang", "EX 2 Taiyang"}));
    }

    // The membership rules, channel by channel. Every case starts from the
    // quiz's points, chooses the channel, selects rows of a list and presses
    // its button or double-clicks. The quiz list, the stored rows and the
    // available list must agree afterwards, and a second quiz holding the
    // same points is never touched.
    void membership_data() {
        // clang-format off
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("expected");

        const QString lu1 = "LU 1 Zhongfu", lu5 = "LU 5 Chize", lu7 = "LU 7 Lieque", luAll = "LU All";
        const QString st25 = "ST 25 Tian'shu", st36 = "ST 36 Zusanli", ex1 = "EX 1 Yintang", ex2 = "EX 2 Taiyang";

        QTest::newRow("add a point") << QStringList{} << "LU" << "add" << QStringList{lu1} << QStringList{lu1};
        QTest::newRow("add two points") << QStringList{} << "LU" << "add" << QStringList{lu7, lu1} << QStringList{lu1, lu7};
        QTest::newRow("the last missing point collapses the channel") << QStringList{lu1, lu5} << "LU" << "add" << QStringList{lu7} << QStringList{luAll};
        QTest::newRow("rows completing the channel together, double click") << QStringList{} << "LU" << "double-click add" << QStringList{lu1, lu5, lu7} << QStringList{luAll};
        QTest::newRow("overview entry replaces the channel's points") << QStringList{lu1, lu5} << "LU" << "add" << QStringList{luAll} << QStringList{luAll};
        QTest::newRow("overview entry and a point together") << QStringList{} << "LU" << "add" << QStringList{luAll, lu5} << QStringList{luAll};
        QTest::newRow("a point of a collapsed channel is not stored") << QStringList{luAll} << "LU" << "add" << QStringList{lu1} << QStringList{luAll};
        QTest::newRow("channel with its overview entry alone") << QStringList{} << "HT" << "add" << QStringList{"HT All"} << QStringList{"HT All"};
        QTest::newRow("collapse leaves other channels") << QStringList{st36, lu1, ex1, lu5} << "LU" << "add" << QStringList{lu7} << QStringList{luAll, st36, ex1};
        QTest::newRow("channel without overview entry keeps its points") << QStringList{ex1} << "Extra" << "add" << QStringList{ex2} << QStringList{ex1, ex2};
        QTest::newRow("apostrophe in a point's name") << QStringList{} << "ST" << "add" << QStringList{st25} << QStringList{st25};
        QTest::newRow("nothing selected") << QStringList{lu1} << "LU" << "add" << QStringList{} << QStringList{lu1};
        QTest::newRow("remove a point") << QStringList{lu1, lu5} << "LU" << "remove" << QStringList{lu1} << QStringList{lu5};
        QTest::newRow("remove the overview entry takes the channel out") << QStringList{luAll, st36} << "LU" << "remove" << QStringList{luAll} << QStringList{st36};
        QTest::newRow("remove points of two channels, double click") << QStringList{lu1, st36, ex1} << "ST" << "double-click remove" << QStringList{st36, ex1} << QStringList{lu1};
        QTest::newRow("remove one point, double click") << QStringList{lu1, lu5} << "LU" << "double-click remove" << QStringList{lu5} << QStringList{lu1};
        QTest::newRow("remove a point with an apostrophe") << QStringList{st25, st36} << "ST" << "remove" << QStringList{st25} << QStringList{st36};
        // clang-format on
    }
    void membership() {
        QFETCH(QStringList, initial);
        QFETCH(QString, channel);
        QFETCH(QString, action);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, expected);

        const QStringList otherPoints = {"LU 1 Zhongfu", "LU 5 Chize", "ST 36 Zusanli", "HT All", "EX 1 Yintang"};
        const int otherQuiz = makeQuiz("Other", otherPoints);
        const int quiz = makeQuiz("Edited", initial);
        QuizMenu::openQuizEditor("Edited");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QCOMPARE(e->quizID, quiz);
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf(channel)], Qt::LeftButton);
        QCOMPARE(e->meridianDesignator, channel);

        const bool adding = action.endsWith("add");
        QListWidget *list = adding ? e->availablePointsListbox : e->usedPointsListbox;
        if (action.startsWith("double-click")) {
            doubleClickRun(list, selected);
        } else {
            select(list, selected);
            QTest::mouseClick(adding ? e->AddToQuizButton : e->RemoveItemButton, Qt::LeftButton);
        }

        QVERIFY(messages.isEmpty());
        QCOMPARE(stored(quiz), expected);
        QCOMPARE(texts(e->usedPointsListbox), expected);
        QCOMPARE(e->meridianDesignator, channel);
        QStringList available;
        for (int rowid = 1; rowid < Rows.size(); ++rowid)
            if (typeOf(rowid) == channel && !expected.contains(Rows[rowid]))
                available << Rows[rowid];
        QCOMPARE(texts(e->availablePointsListbox), available);
        QCOMPARE(stored(otherQuiz), otherPoints);
        QCOMPARE(rowCount("select count(*) from QuizItem where quiz_id not in (?, ?)", {quiz, otherQuiz}), 0);
    }

    // Adding a point of a channel whose overview entry is in the quiz
    // stores the entry anew and nothing else; the point stays available.
    void collapsedChannelStoresOverviewAnew() {
        const int quiz = makeQuiz("Collapsed", {"LU All"});
        const int before = rowCount("select id from QuizItem where quiz_id = ?", {quiz});
        QuizMenu::openQuizEditor("Collapsed");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        select(e->availablePointsListbox, {"LU 5 Chize"});
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QCOMPARE(stored(quiz), QStringList{"LU All"});
        QVERIFY(rowCount("select id from QuizItem where quiz_id = ?", {quiz}) != before);
        QVERIFY(texts(e->availablePointsListbox).contains("LU 5 Chize"));
    }

    // A list shown before another writer added the same point: adding it
    // does not store it twice.
    void noPointTwice() {
        const int quiz = makeQuiz("Twice", {});
        QuizMenu::openQuizEditor("Twice");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        select(e->availablePointsListbox, {"LU 1 Zhongfu"});
        QVERIFY(other.exec("insert into QuizItem (quiz_id, item_id) values (?, 2)", {quiz}));
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QCOMPARE(stored(quiz), QStringList{"LU 1 Zhongfu"});
        QCOMPARE(texts(e->usedPointsListbox), QStringList{"LU 1 Zhongfu"});
    }

    // A stored item whose point no longer exists is neither listed nor
    // counted, and stays stored; the quiz can still be edited.
    void itemWithoutPoint() {
        const int quiz = makeQuiz("Stale", {"LU 1 Zhongfu", "LU 5 Chize"});
        QVERIFY(other.exec("insert into QuizItem (quiz_id, item_id) values (?, 999)", {quiz}));
        QuizMenu::openQuizEditor("Stale");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QCOMPARE(texts(e->usedPointsListbox), (QStringList{"LU 1 Zhongfu", "LU 5 Chize"}));
        QCOMPARE(e->pointsUsed, (QStringList{"2", "3"}));
        select(e->availablePointsListbox, {"LU 7 Lieque"});
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QCOMPARE(stored(quiz), (QStringList{"LU All", "999"}));
        QCOMPARE(texts(e->usedPointsListbox), QStringList{"LU All"});
    }

    // An editor opened on a name that no quiz has shows the name and
    // stores nothing: rows under a quiz that does not exist could never be
    // seen again.
    void noSuchQuizStoresNothing() {
        QuizMenu::openQuizEditor("Nowhere");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QCOMPARE(e->quizID, -1);
        QCOMPARE(e->QuizNameLabel->text(), QString("Nowhere"));
        select(e->availablePointsListbox, {"LU 1 Zhongfu", "LU All"});
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QCOMPARE(rowCount("select count(*) from QuizItem"), 0);
        QCOMPARE(texts(e->usedPointsListbox), QStringList());
    }

    // A write that fails is reported once, and the lists show what is
    // stored.
    void writeFails_data() {
        // clang-format off
        QTest::addColumn<bool>("adding");
        QTest::newRow("add") << true;
        QTest::newRow("remove") << false;
        // clang-format on
    }
    void writeFails() {
        QFETCH(bool, adding);
        const int quiz = makeQuiz("Locked", {"LU 1 Zhongfu", "ST 36 Zusanli"});
        QuizMenu::openQuizEditor("Locked");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        if (adding)
            select(e->availablePointsListbox, {"LU 5 Chize", "LU 7 Lieque"});
        else
            select(e->usedPointsListbox, {"LU 1 Zhongfu"});
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        QTest::mouseClick(adding ? e->AddToQuizButton : e->RemoveItemButton, Qt::LeftButton);
        QVERIFY(other.exec("ROLLBACK"));
        QCOMPARE(messages, QStringList{DatabaseError});
        QCOMPARE(stored(quiz), (QStringList{"LU 1 Zhongfu", "ST 36 Zusanli"}));
        QCOMPARE(texts(e->usedPointsListbox), (QStringList{"LU 1 Zhongfu", "ST 36 Zusanli"}));
    }

    // Rows 0, 2, 4 and so on are tinted, also below the last row; the
    // selection is drawn over the stripes.
    void rowStripes() {
        makeQuiz("Striped", {"LU 1 Zhongfu"});
        QuizMenu::openQuizEditor("Striped");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QCOMPARE(e->availablePointsListbox->count(), 3);
        for (QListWidget *list : {static_cast<QListWidget *>(e->availablePointsListbox),
                                  static_cast<QListWidget *>(e->usedPointsListbox)}) {
            list->clearSelection();
            const QImage shot = list->viewport()->grab().toImage();
            const int h = list->sizeHintForRow(0);
            QVERIFY(h > 0);
            const int x = list->viewport()->width() - 4; // right of any text
            for (int row = 0; row < 6; ++row)
                QCOMPARE(QColor(shot.pixel(x, row * h + h / 2)),
                         row % 2 == 0 ? StripedListWidget::StripeColour : QColor(Qt::white));
        }
        e->availablePointsListbox->item(0)->setSelected(true);
        const QImage shot = e->availablePointsListbox->viewport()->grab().toImage();
        const int h = e->availablePointsListbox->sizeHintForRow(0);
        QVERIFY(QColor(shot.pixel(e->availablePointsListbox->viewport()->width() - 4, h / 2)) !=
                StripedListWidget::StripeColour);
    }

    // Scrolled down, the stripes stay with their rows.
    void rowStripesScrolled() {
        makeQuiz("Scrolled", {});
        QuizMenu::openQuizEditor("Scrolled");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf("BL")], Qt::LeftButton);
        QListWidget *list = e->availablePointsListbox;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::keyClick(list, Qt::Key_PageDown);
        QTest::keyClick(list, Qt::Key_PageDown);
        QVERIFY(list->verticalScrollBar()->value() > 0);
        list->clearSelection();
        const QImage shot = list->viewport()->grab().toImage();
        const int x = list->viewport()->width() - 4; // right of any text
        int checked = 0;
        for (int row = 0; row < list->count(); ++row) {
            const QRect r = list->visualItemRect(list->item(row));
            if (r.top() < 0 || r.bottom() >= shot.height())
                continue;
            for (const int y : {r.top() + 1, r.center().y(), r.bottom() - 1})
                QCOMPARE(QColor(shot.pixel(x, y)), row % 2 == 0 ? StripedListWidget::StripeColour : QColor(Qt::white));
            ++checked;
        }
        QVERIFY(checked > 5);
    }

    // Deleting a quiz: "Keep This Quiz" and Escape change nothing; "Delete
    // This Quiz" removes the quiz shown with its points (the trigger takes
    // them) and hides the editor. Another quiz of the same name stays. The
    // question shows whole, its "?" included; a long name in it is cut at
    // its end, as in the menu.
    void deleteQuiz_data() {
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("cut");
        QTest::newRow("keep") << "Arms" << "Keep This Quiz" << false << false;
        QTest::newRow("escape") << "Arms" << "Escape" << false << false;
        QTest::newRow("delete") << "Arms" << "Delete This Quiz" << true << false;
        QTest::newRow("delete, apostrophe") << "O'Neil's" << "Delete This Quiz" << true << false;
        QTest::newRow("keep, long name") << QString("Lung and Large Intestine ").repeated(12) + "Arm" << "Keep This Quiz" << false << true;
        QTest::newRow("delete, long name without a blank") << QString("LungLargeIntestine").repeated(17).left(303) << "Delete This Quiz" << true << true;
        // clang-format on
    }
    void deleteQuiz() {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        QFETCH(bool, cut);
        const int quiz = makeQuiz(name, {"LU 1 Zhongfu", "ST All"});
        const int kept = makeQuiz("Legs", {"LU 1 Zhongfu"});
        const int twin = makeQuiz(name, {"EX 1 Yintang"}); // an older file may hold two of a name
        QuizMenu::openQuizEditor(name);
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QCOMPARE(e->quizID, quiz);

        QString text, informative, defaultButton, clipped;
        bool appModal = false;
        whenModal([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box)
                return;
            text = box->text();
            // Every word of the question within the label, every line of it
            // within the label's height, the dialog within the screen.
            const auto *label = box->findChild<QLabel *>("qt_msgbox_label");
            if (!label || label->text() != text)
                clipped = "no label showing the question";
            else if (!box->screen()->availableGeometry().contains(box->frameGeometry()))
                clipped = QString("dialog %1 px wide, off the screen").arg(box->frameGeometry().width());
            else if (label->heightForWidth(label->contentsRect().width()) > label->contentsRect().height())
                clipped = "the question's last lines";
            for (const QString &word : text.split(' '))
                if (label && label->fontMetrics().horizontalAdvance(word) > label->contentsRect().width())
                    clipped = QString("a word of %1 px in a label of %2 px")
                                  .arg(label->fontMetrics().horizontalAdvance(word))
                                  .arg(label->contentsRect().width());
            informative = box->informativeText();
            appModal = box->windowModality() == Qt::ApplicationModal;
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (answer == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(buttonOf(box, answer), Qt::LeftButton);
        });
        QTest::mouseClick(e->PushButton1, Qt::LeftButton);

        const QString question = "Are you sure you want to delete the quiz titled: ";
        if (cut) {
            QVERIFY2(text.startsWith(question) && text.endsWith(QString(QChar(0x2026)) + "?"), qPrintable(text));
            const QString shown = text.mid(question.size()).chopped(2);
            QVERIFY2(shown.size() > 10 && name.startsWith(shown), qPrintable(shown));
        } else {
            QCOMPARE(text, question + name + "?");
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
        QCOMPARE(informative, QString("This action cannot be undone."));
        QCOMPARE(defaultButton, QString("Delete This Quiz"));
        QVERIFY(appModal);
        QCOMPARE(e->isVisible(), !deleted);
        QCOMPARE(rowCount("select count(*) from Quiz where id = ?", {quiz}), deleted ? 0 : 1);
        QCOMPARE(stored(quiz), deleted ? QStringList{} : (QStringList{"LU 1 Zhongfu", "ST All"}));
        QCOMPARE(stored(kept), QStringList{"LU 1 Zhongfu"});
        QCOMPARE(stored(twin), QStringList{"EX 1 Yintang"});
        QCOMPARE(QuizMenu::quizNames(), deleted ? (QStringList{"Legs", name}) : (QStringList{name, "Legs", name}));
        QVERIFY(messages.isEmpty());
    }

    // A delete that cannot be stored is reported and leaves the quiz and
    // the editor as they were.
    void deleteQuizFails() {
        const int quiz = makeQuiz("Locked", {"LU 1 Zhongfu"});
        QuizMenu::openQuizEditor("Locked");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        whenModal([&](QWidget *dialog) {
            QVERIFY(other.exec("BEGIN IMMEDIATE"));
            QTest::mouseClick(buttonOf(dialog, "Delete This Quiz"), Qt::LeftButton);
        });
        QTest::mouseClick(e->PushButton1, Qt::LeftButton);
        QVERIFY(other.exec("ROLLBACK"));
        QCOMPARE(messages, QStringList{DatabaseError});
        QVERIFY(e->isVisible());
        QCOMPARE(stored(quiz), QStringList{"LU 1 Zhongfu"});
        QCOMPARE(QuizMenu::quizNames(), QStringList{"Locked"});
    }

    // After an addition or a removal both lists stay scrolled where they
    // were; in the list acted on, the row that takes the place of the point
    // that went is selected, so that the user goes on from there.
    void listsKeepTheirPlace_data() {
        // clang-format off
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("add with the button") << true << false;
        QTest::newRow("add by double click") << true << true;
        QTest::newRow("remove with the button") << false << false;
        QTest::newRow("remove by double click") << false << true;
        // clang-format on
    }
    void listsKeepTheirPlace() {
        QFETCH(bool, adding);
        QFETCH(bool, byDoubleClick);
        // Every second point of BL is in the quiz: both lists are long.
        QStringList inQuiz;
        for (int n = 2; n <= BladderPoints; n += 2)
            inQuiz << QString("BL %1").arg(n);
        const int quiz = makeQuiz("Long", inQuiz);
        QuizMenu::openQuizEditor("Long");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf("BL")], Qt::LeftButton);
        StripedListWidget *list = adding ? e->availablePointsListbox : e->usedPointsListbox;
        StripedListWidget *otherList = adding ? e->usedPointsListbox : e->availablePointsListbox;
        QCOMPARE(list->count(), BladderPoints / 2);

        // The user pages down in the list and picks the row he lands on;
        // the other list is scrolled down as well, with a point chosen.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::keyClick(list, Qt::Key_PageDown);
        QTest::keyClick(list, Qt::Key_Down);
        const int scroll = list->verticalScrollBar()->value();
        QVERIFY(scroll > 0 && scroll < list->verticalScrollBar()->maximum() - 1);
        QCOMPARE(list->selectedItems().size(), 1);
        const int row = list->row(list->selectedItems().first());
        const QString chosen = list->item(row)->text();
        const QString next = list->item(row + 1)->text();
        QTest::mouseClick(otherList->viewport(), Qt::LeftButton, {},
                          otherList->visualItemRect(otherList->item(0)).center());
        QTest::keyClick(otherList, Qt::Key_End);
        const int otherScroll = otherList->verticalScrollBar()->value();
        QVERIFY(otherScroll > 0);
        QCOMPARE(otherList->selectedItems().size(), 1);
        const QString keptText = otherList->selectedItems().first()->text();

        if (byDoubleClick) {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else
            QTest::mouseClick(adding ? e->AddToQuizButton : e->RemoveItemButton, Qt::LeftButton);

        QCOMPARE(stored(quiz).contains(chosen), adding);
        QCoreApplication::processEvents(); // a layout still pending comes now
        QCOMPARE(list->verticalScrollBar()->value(), scroll);
        QCOMPARE(otherList->verticalScrollBar()->value(), otherScroll);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->row(list->selectedItems().first()), row);
        QCOMPARE(list->selectedItems().first()->text(), next);
        QCOMPARE(list->currentRow(), row);
        QCOMPARE(otherList->selectedItems().size(), 1);
        QCOMPARE(otherList->selectedItems().first()->text(), keptText);
        QVERIFY(messages.isEmpty());

        // The keyboard goes on from there, without a jump to the top.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), row + 1);
        QVERIFY(list->verticalScrollBar()->value() >= scroll);
    }

    // The row the user sees at the top of a list, once the list has laid out
    // and painted its rows.
    static QString firstShownRow(QListWidget *list) {
        list->viewport()->grab();
        const QListWidgetItem *item = list->itemAt(QPoint(4, 2));
        return item ? item->text() : QString();
    }

    // Another channel's list starts at its top, whatever the list of the
    // channel before was scrolled to; so does the first channel's list of
    // another quiz.
    void channelListStartsAtTop_data() {
        // clang-format off
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("top"); // its first row
        QTest::newRow("BL, then ST") << "ST" << "ST All";
        QTest::newRow("BL, then LU") << "LU" << "LU All";
        QTest::newRow("BL, then BL again") << "BL" << "BL 1";
        // clang-format on
    }
    void channelListStartsAtTop() {
        QFETCH(QString, next);
        QFETCH(QString, top);
        makeQuiz("Channels", {});
        QuizMenu::openQuizEditor("Channels");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        StripedListWidget *list = e->availablePointsListbox;
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf("BL")], Qt::LeftButton);
        QCOMPARE(firstShownRow(list), QString("BL 1"));
        TestSupport::turnWheel(list->viewport(), 10);
        QCOMPARE(firstShownRow(list), QString("BL 31"));

        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf(next)], Qt::LeftButton);
        QCOMPARE(e->meridianDesignator, next);
        QCOMPARE(firstShownRow(list), top);
        QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->minimum());

        // Another quiz opens on LU, at the top as well.
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf("BL")], Qt::LeftButton);
        TestSupport::turnWheel(list->viewport(), 10);
        makeQuiz("Other", {});
        QuizMenu::openQuizEditor("Other");
        QCOMPARE(firstShownRow(list), QString("LU All"));
    }

    // The Quiz Contents list holds the quiz's points of every channel: a
    // channel button leaves it where the user scrolled it.
    void quizContentsKeepTheirPlace_data() {
        // clang-format off
        QTest::addColumn<QString>("channel"); // the button pressed
        QTest::newRow("another channel") << "ST";
        QTest::newRow("the channel shown") << "BL";
        QTest::newRow("Extra") << "Extra";
        // clang-format on
    }
    void quizContentsKeepTheirPlace() {
        QFETCH(QString, channel);
        QStringList inQuiz{"LU 1 Zhongfu", "ST 36 Zusanli"};
        for (int n = 1; n <= BladderPoints; n += 2)
            inQuiz << QString("BL %1").arg(n);
        makeQuiz("Long", inQuiz);
        QuizMenu::openQuizEditor("Long");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf("BL")], Qt::LeftButton);
        StripedListWidget *contents = e->usedPointsListbox;
        QCOMPARE(firstShownRow(contents), QString("LU 1 Zhongfu"));
        TestSupport::turnWheel(contents->viewport(), 4);
        const QString top = firstShownRow(contents);
        QVERIFY2(top.startsWith("BL "), qPrintable(top));

        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf(channel)], Qt::LeftButton);
        QCOMPARE(e->meridianDesignator, channel);
        QCOMPARE(texts(contents).size(), inQuiz.size());
        QCOMPARE(firstShownRow(contents), top);
    }

    // Taking rows out of a list (removing points from the quiz, or adding
    // them, which takes them out of the available points) leaves the rows
    // above them where they were: the row at the top of the list stays at
    // the top, or the row after it when it went itself.
    void takingRowsOutKeepsTheFirstRow_data() {
        // clang-format off
        QTest::addColumn<bool>("adding");
        // Rows, counted from the top row shown; -1 the lowest row shown
        // whole, -2 the row cut off at the bottom.
        QTest::addColumn<QList<int>>("taken");
        QTest::newRow("remove a row below the top") << false << QList<int>{4};
        QTest::newRow("remove the lowest row shown") << false << QList<int>{-1};
        QTest::newRow("remove the row cut off at the bottom") << false << QList<int>{-2};
        QTest::newRow("remove two rows") << false << QList<int>{2, 5};
        QTest::newRow("remove the top row") << false << QList<int>{0};
        QTest::newRow("add a row below the top") << true << QList<int>{4};
        QTest::newRow("add the lowest row shown") << true << QList<int>{-1};
        QTest::newRow("add the row cut off at the bottom") << true << QList<int>{-2};
        QTest::newRow("add two rows") << true << QList<int>{2, 5};
        // clang-format on
    }
    void takingRowsOutKeepsTheFirstRow() {
        QFETCH(bool, adding);
        QFETCH(QList<int>, taken);
        // Every second point of BL is in the quiz: both lists are long.
        QStringList inQuiz;
        for (int n = 2; n <= BladderPoints; n += 2)
            inQuiz << QString("BL %1").arg(n);
        const int quiz = makeQuiz("Long", inQuiz);
        QuizMenu::openQuizEditor("Long");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QTest::mouseClick(e->ChannelButtons[ManageQuizWindow::ChannelCaptions.indexOf("BL")], Qt::LeftButton);
        StripedListWidget *list = adding ? e->availablePointsListbox : e->usedPointsListbox;
        QCOMPARE(list->count(), BladderPoints / 2);
        QCOMPARE(firstShownRow(list), list->item(0)->text());
        TestSupport::turnWheel(list->viewport(), 3);
        const QString first = firstShownRow(list);
        const int top = list->row(list->findItems(first, Qt::MatchExactly).value(0));
        QVERIFY2(top > 2 && top + 12 < list->count(), qPrintable(first));
        // The last row that shows whole.
        int lowest = top;
        while (list->viewport()->rect().contains(list->visualItemRect(list->item(lowest + 1))))
            ++lowest;
        QVERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->item(lowest + 1))));

        // Chosen with the mouse (Ctrl adds a row), then the button.
        QStringList points;
        for (int i = 0; i < taken.size(); ++i) {
            QListWidgetItem *item = list->item(taken[i] == -1 ? lowest : taken[i] == -2 ? lowest + 1 : top + taken[i]);
            points << item->text();
            // (On the part of a row cut off that shows.)
            const QRect shown = list->visualItemRect(item) & list->viewport()->rect();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, i > 0 ? Qt::ControlModifier : Qt::NoModifier,
                              shown.center());
        }
        QCOMPARE(list->selectedItems().size(), taken.size());
        const QString firstAfter = taken.contains(0) ? list->item(top + 1)->text() : first;
        QTest::mouseClick(adding ? e->AddToQuizButton : e->RemoveItemButton, Qt::LeftButton);
        for (const QString &point : std::as_const(points))
            QCOMPARE(stored(quiz).contains(point), adding);
        QCOMPARE(firstShownRow(list), firstAfter);
        QVERIFY(messages.isEmpty());
    }

    // Select All, by its key or from the editor's Edit menu, selects every
    // row of the list that has the focus, so that a whole channel goes in
    // with one press of the arrow button.
    void selectAllInTheLists_data() {
        // clang-format off
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Ctrl+A") << false;
        QTest::newRow("Edit > Select All") << true;
        // clang-format on
    }
    void selectAllInTheLists() {
        QFETCH(bool, byMenu);
        const int quiz = makeQuiz("Whole", {});
        QuizMenu::openQuizEditor("Whole");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QApplication::setActiveWindow(e); // the offscreen platform does not activate a window shown again
        QTRY_COMPARE(QApplication::activeWindow(), e);
        QListWidget *list = e->availablePointsListbox;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTRY_COMPARE(QApplication::focusWidget(), list);
        if (byMenu) {
            QTest::keyClick(list, Qt::Key_E, Qt::AltModifier);
            QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QTest::keyClick(menu, Qt::Key_A);
        } else {
            QTest::keySequence(list, QKeySequence::SelectAll);
        }
        QCOMPARE(list->selectedItems().size(), list->count());
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QCOMPARE(stored(quiz), QStringList{"LU All"});
    }

    // When the quiz file cannot be read, the quiz icon's menu does not pop
    // up as if there were no quizzes: the user is told of the database
    // error instead, and the file stays as it was.
    void quizMenuReadFails_data() {
        // clang-format off
        QTest::addColumn<bool>("locked");
        QTest::newRow("file locked by another program") << true;
        QTest::newRow("file no longer usable") << false;
        // clang-format on
    }
    void quizMenuReadFails() {
        QFETCH(bool, locked);
        makeQuiz("Arms", {"LU 1 Zhongfu"});
        auto bytes = [] {
            QFile f(UserFile::path(UserFile::Kind::Quizzes));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        QVERIFY(!before.isEmpty());
        const QDateTime modified = QFileInfo(UserFile::path(UserFile::Kind::Quizzes)).lastModified();
        if (locked)
            QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        else
            app->myDBUtils->quizzes.setUnavailable();

        // A menu that pops up all the same is closed again.
        bool poppedUp = false, looked = false;
        QTimer::singleShot(100, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                poppedUp = true;
                popup->close();
            }
            looked = true;
        });
        QuizMenu::popUp(QPoint(10, 10));
        QTRY_VERIFY(looked);

        if (locked)
            QVERIFY(other.exec("ROLLBACK"));
        QVERIFY(!poppedUp);
        QCOMPARE(messages, QStringList{DatabaseError});
        QCOMPARE(bytes(), before);
        QCOMPARE(QFileInfo(UserFile::path(UserFile::Kind::Quizzes)).lastModified(), modified);

        // Nothing is written to the file for the rest of the run; the next
        // start finds it readable again, and the menu lists the quiz.
        QVERIFY(!app->myDBUtils->quizzes.forWriting());
        QVERIFY(app->myDBUtils->Connect());
        std::unique_ptr<QMenu> menu(QuizMenu::createMenu());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().last()->text(), QString("Arms"));
        QCOMPARE(messages.size(), 1);
    }

    // "Save And Close" and a close from the system hide the editor; the
    // points added before are there when the quiz is opened again.
    void saveAndClose() {
        const int quiz = makeQuiz("Kept", {});
        QuizMenu::openQuizEditor("Kept");
        ManageQuizWindow *e = ManageQuizWindow::instance();
        select(e->availablePointsListbox, {"LU 5 Chize"});
        QTest::mouseClick(e->AddToQuizButton, Qt::LeftButton);
        QTest::mouseClick(e->PushButton2, Qt::LeftButton);
        QVERIFY(!e->isVisible());
        QuizMenu::openQuizEditor("Kept");
        QVERIFY(e->isVisible());
        QCOMPARE(texts(e->usedPointsListbox), QStringList{"LU 5 Chize"});
        QVERIFY(!e->close());
        QVERIFY(!e->isVisible());
        QCOMPARE(stored(quiz), QStringList{"LU 5 Chize"});
    }
};

TESSALY_TEST_MAIN(TestQuiz)
#include "tst_quiz.moc"
