#include "ReturnKeyFollower.h"
#include "TestSupport.h"

#include <QKeyEvent>
#include <QtTest>

#include <memory>

namespace {

int keyNamed(const QString &name) {
    if (name == "Return")
        return Qt::Key_Return;
    if (name == "Enter")
        return Qt::Key_Enter;
    return Qt::Key_A;
}

} // namespace

// The Return key follower, fed the key events that a user's fingers make:
// a press that repeats a Return held down is told from a fresh one, whether
// the window system marks its repeats or not, also when an event passed on
// from a widget to its parent comes by again and when the key was let go
// while another program had the keyboard.
class TestReturnKey : public QObject {
    Q_OBJECT

private slots:
    // Each step is a key event, "<key> press|release <time stamp>", with
    // "marked" when the window system marks it as a repeat and "again" when
    // it comes by a second time (passed on to the parent widget), and for a
    // press the verdict, "-> fresh" or "-> repeat"; or "lose focus" and
    // "regain focus", when another program takes the keyboard and gives it
    // back.
    void repeats_data() {
        QTest::addColumn<QStringList>("steps");
        // clang-format off
        QTest::newRow("fresh presses") << QStringList{ "Return press 100 -> fresh", "Return release 180", "Return press 900 -> fresh", "Return release 960"};
        QTest::newRow("held, repeats marked") << QStringList{ "Return press 100 -> fresh", "Return release 600 marked", "Return press 600 marked -> repeat", "Return release 640 marked", "Return press 640 marked -> repeat", "Return release 700", "Return press 1500 -> fresh"};
        QTest::newRow("held, repeats not marked") << QStringList{ "Return press 100 -> fresh", "Return release 600", "Return press 600 -> repeat", "Return release 640", "Return press 640 -> repeat", "Return release 700", "Return press 1500 -> fresh"};
        QTest::newRow("held since before it was followed") << QStringList{ "Return release 600", "Return press 600 -> repeat", "Return release 700", "Return press 1500 -> fresh"};
        QTest::newRow("keypad Enter") << QStringList{ "Enter press 100 -> fresh", "Enter release 500", "Enter press 500 -> repeat", "Enter release 540", "Enter press 900 -> fresh"};
        QTest::newRow("each press passed on to the parent") << QStringList{ "Return press 100 again -> fresh", "Return release 600 again", "Return press 600 again -> repeat", "Return release 700 again", "Return press 1500 again -> fresh"};
        QTest::newRow("released elsewhere after the application lost focus") << QStringList{ "Return press 100 -> fresh", "lose focus", "regain focus", "Return press 5000 -> fresh"};
        QTest::newRow("other keys not followed") << QStringList{ "A press 100", "A release 600", "Return press 600 -> fresh", "Return release 650", "A press 660", "A release 900", "Return press 900 -> fresh"};
        QTest::newRow("no time stamps") << QStringList{ "Return press 0 -> fresh", "Return release 0", "Return press 0 -> fresh", "Return release 0", "Return press 0 -> fresh"};
        // clang-format on
    }
    void repeats() {
        QFETCH(QStringList, steps);
        QObject target;
        ReturnKeyFollower follower;
        target.installEventFilter(&follower);
        for (const QString &step : std::as_const(steps)) {
            if (step == "lose focus" || step == "regain focus") {
                QEvent change(step == "lose focus" ? QEvent::ApplicationDeactivate : QEvent::ApplicationActivate);
                QCoreApplication::sendEvent(&target, &change);
                continue;
            }
            const QStringList words = step.split(' ');
            QVERIFY2(words.size() >= 3, qPrintable(step));
            const bool press = words[1] == "press";
            const bool marked = words.contains("marked");
            const int deliveries = words.contains("again") ? 2 : 1;
            const int arrow = int(words.indexOf("->"));
            for (int delivery = 0; delivery < deliveries; ++delivery) {
                // A new event object each time: the follower knows an event
                // by what it says, wherever it lies.
                auto event = std::make_unique<QKeyEvent>(press ? QEvent::KeyPress : QEvent::KeyRelease,
                                                         keyNamed(words[0]), Qt::NoModifier, QString(), marked);
                event->setTimestamp(words[2].toULongLong());
                QCoreApplication::sendEvent(&target, event.get());
                if (arrow > 0) {
                    const QString verdict = follower.isRepeat(event.get()) ? "repeat" : "fresh";
                    QVERIFY2(verdict == words.value(arrow + 1),
                             qPrintable(QString("%1 (delivery %2): %3").arg(step).arg(delivery + 1).arg(verdict)));
                }
            }
        }
    }
};

TESSALY_TEST_MAIN(TestReturnKey)
#include "tst_returnkey.moc"
