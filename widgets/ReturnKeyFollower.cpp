/*
 * Tracks Return and Enter presses and releases through one application-wide event filter,
 * remembering the last event seen, whether the key is down and whether the last press was a
 * repeat. install must run first for isRepeatOfHeldKey to use this state; otherwise only Qt's own
 * auto-repeat flag counts.
 */
#include "ReturnKeyFollower.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// A QPointer becomes null if the follower is destroyed, so the static query then falls back to the
// event's own flag.
QPointer<ReturnKeyFollower> g_follower;

bool isReturnOrEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

ReturnKeyFollower::ReturnKeyFollower(QObject *parent) : QObject(parent) {}

void ReturnKeyFollower::install() {
    if (g_follower || !qApp)
        return;
    // It lasts as long as the application.
    g_follower = new ReturnKeyFollower(qApp);
    // Filtering on the application sees every event before any widget does.
    qApp->installEventFilter(g_follower);
}

bool ReturnKeyFollower::isRepeatOfHeldKey(const QKeyEvent *press) {
    if (press->type() != QEvent::KeyPress || !isReturnOrEnter(press->key()))
        return false;
    return press->isAutoRepeat() || (g_follower && g_follower->isRepeat(press));
}

bool ReturnKeyFollower::isRepeat(const QKeyEvent *press) const {
    if (press->type() != QEvent::KeyPress || !isReturnOrEnter(press->key()))
        return false;
    return press->isAutoRepeat() || (isLastSeen(press) && m_repeat);
}

bool ReturnKeyFollower::isLastSeen(const QKeyEvent *key) const {
    return key->type() == m_type && key->key() == m_key && key->timestamp() == m_time;
}

void ReturnKeyFollower::forget() {
    m_type = QEvent::None;
    m_key = 0;
    m_time = 0;
    m_releaseTime = 0;
    m_down = false;
    m_repeat = false;
}

bool ReturnKeyFollower::eventFilter(QObject *, QEvent *event) {
    const QEvent::Type type = event->type();
    // Focus leaving the application may hide the key's release, so the key is treated as up.
    if (type == QEvent::ApplicationDeactivate) {
        forget();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // An event passed from a widget to its parent comes back with the same type, key and
    // timestamp. Skipping it keeps one press from being counted twice.
    if (!isReturnOrEnter(key->key()) || isLastSeen(key))
        return false;
    m_type = type;
    m_key = key->key();
    m_time = key->timestamp();
    if (type == QEvent::KeyPress) {
        // Example: a release at timestamp 500 followed by a press at 500 counts as a repeat even
        // if Qt did not mark it.
        m_repeat = m_down || (m_releaseTime != 0 && key->timestamp() == m_releaseTime);
        m_down = true;
    } else {
        m_releaseTime = key->timestamp();
        // An auto-repeat release leaves the key held, so the next press is still a repeat.
        if (!key->isAutoRepeat()) {
            m_down = false;
            m_repeat = false;
        }
    }
    return false;
}
