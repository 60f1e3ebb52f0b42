#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QSslSocket>
#include <QTimer>

// The socket of one connection check: it only tells whether a verified TLS
// connection to the host opened, and closes it at once.
class ConnectionCheckSocket : public QSslSocket {
    Q_OBJECT
public:
    explicit ConnectionCheckSocket(QObject *parent = nullptr);

    bool connected = false;

    // The TLS handshake has finished and the certificate verified.
    void Event_Connected();
};

// One connection check. Despite its name it runs on the thread that starts
// it, driven by the event loop; Run() returns at once and finished() follows.
//
// The check holds App's connection-check lock from its start to its end, so
// two checks never overlap: a second one waits for the lock before it
// connects, and its deadline starts only then.
class ConnectionCheckThread : public QObject {
    Q_OBJECT
public:
    explicit ConnectionCheckThread(QObject *parent = nullptr);
    ~ConnectionCheckThread() override;

    bool connected = false;
    // Set by the creator before Run(); released with the thread.
    ConnectionCheckSocket *s = nullptr;

    void Run();

signals:
    void finished(bool connected);

private:
    void Event_Run();
    void end();

    QTimer m_deadline;
    // The same deadline, read when the check ends: a handshake that finishes
    // after it does not count, even when it is handled before the timer's
    // own event.
    QDeadlineTimer m_due;
    QMutex *m_lock = nullptr;
    bool m_holdsLock = false;
    bool m_ended = false;
};
