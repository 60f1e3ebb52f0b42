#pragma once

#include <QEvent>
#include <QObject>

class QKeyEvent;

// Follows Return and Enter through the whole program: whether the key is
// down, and whether the press being delivered repeats a key held down since
// an earlier press. A control that acts on the key's press asks it, so that
// a key held down from before it had the keyboard (such as the Return that
// chose its window in a menu, which acts on the press) does not act again.
//
// X11 repeats a held key as a release and a press at the same moment, and Qt
// marks them as a repeat only when both are already queued together, so a
// busy program gets them unmarked: a press at the very time of the last
// release is a repeat all the same. A key let go while another program has
// the keyboard is not heard: when the application loses the keyboard, the
// key counts as up.
class ReturnKeyFollower : public QObject {
    Q_OBJECT
public:
    explicit ReturnKeyFollower(QObject *parent = nullptr);

    // Follows the keys of the whole application from now on; once, and
    // later calls do nothing.
    static void install();
    // Whether the event, being delivered, is a press of Return or Enter held
    // down since an earlier press: marked as a repeat, or so found by the
    // follower that install() set up.
    static bool isRepeatOfHeldKey(const QKeyEvent *press);

    // The same, as this follower found it; it has seen the event.
    bool isRepeat(const QKeyEvent *press) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The Return or Enter event seen last. An event that a widget passes on
    // to its parent comes by again: the same type, key and time stamp are
    // the same event, not a new one.
    bool isLastSeen(const QKeyEvent *key) const;
    // Forgets the key, as after it has been let go unheard.
    void forget();

    QEvent::Type m_type = QEvent::None;
    int m_key = 0;
    quint64 m_time = 0;
    quint64 m_releaseTime = 0;
    bool m_down = false;
    bool m_repeat = false;
};
