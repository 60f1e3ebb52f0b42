#include "ConnectionCheck.h"

#include "AppState.h"
#include "CorvaneWS.h"
#include "WebServiceSettings.h"

#include <QCoreApplication>

namespace {

void log(const QString &message) {
    if (AppState *app = AppState::instance())
        app->debugLog(message);
}

QMutex *connectionCheckLock() {
    if (AppState *app = AppState::instance(); app && app->connectionCheckCriticalSection)
        return app->connectionCheckCriticalSection.get();
    // Before start-up has created the application's lock (tests, tools).
    static QMutex fallback;
    return &fallback;
}

constexpr int LockRetryMs = 20;

} // namespace

ConnectionCheckSocket::ConnectionCheckSocket(QObject *parent) : QSslSocket(parent) {
    connect(this, &QSslSocket::encrypted, this, &ConnectionCheckSocket::Event_Connected);
}

void ConnectionCheckSocket::Event_Connected() {
    connected = true;
    disconnectFromHost();
}

ConnectionCheckThread::ConnectionCheckThread(QObject *parent) : QObject(parent) {
    m_deadline.setSingleShot(true);
    // Kept to the millisecond: Qt's default timers may fire up to 5 % late.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &ConnectionCheckThread::end);
}

ConnectionCheckThread::~ConnectionCheckThread() {
    if (m_holdsLock)
        m_lock->unlock();
}

void ConnectionCheckThread::Run() { QTimer::singleShot(0, this, &ConnectionCheckThread::Event_Run); }

void ConnectionCheckThread::Event_Run() {
    m_lock = connectionCheckLock();
    if (!m_lock->tryLock()) {
        // Another check holds the lock; it ends within its own deadline.
        QTimer::singleShot(LockRetryMs, this, &ConnectionCheckThread::Event_Run);
        return;
    }
    m_holdsLock = true;

    const WebServiceSettings &settings = WebServiceSettings::current();
    s->connected = false;
    s->setSslConfiguration(WebServiceSettings::currentSslConfiguration());
    s->setPeerVerifyName(settings.host);
    // Any failure (refused, unresolvable, a certificate that does not verify)
    // ends the check at once: waiting out the deadline would change nothing.
    connect(s, &QAbstractSocket::errorOccurred, this, [this] {
        if (!s->connected)
            end();
    });
    connect(s, &QSslSocket::encrypted, this, &ConnectionCheckThread::end);
    m_due = QDeadlineTimer(settings.connectionCheckTimeoutMs, Qt::PreciseTimer);
    m_deadline.start(settings.connectionCheckTimeoutMs);
    s->connectToHostEncrypted(settings.host, settings.port);
}

void ConnectionCheckThread::end() {
    if (m_ended)
        return;
    m_ended = true;
    m_deadline.stop();
    connected = s->connected && !m_due.hasExpired();
    if (!connected)
        s->abort();
    if (m_holdsLock) {
        m_holdsLock = false;
        m_lock->unlock();
    }
    emit finished(connected);
}

namespace CorvaneWS {

void checkConnection(QObject *context, std::function<void(bool)> done) {
    log(QStringLiteral("checkConnection() called"));
    auto *thread = new ConnectionCheckThread;
    thread->s = new ConnectionCheckSocket(thread);
    QObject *receiver = context ? context : QCoreApplication::instance();
    QObject::connect(
        thread, &ConnectionCheckThread::finished, receiver,
        [done = std::move(done)](bool connected) {
            log(QStringLiteral("checkConnection() returning"));
            done(connected);
        },
        Qt::QueuedConnection);
    // Deferred, so that a socket that has just said goodbye is not deleted
    // inside its own signal.
    QObject::connect(thread, &ConnectionCheckThread::finished, thread, &QObject::deleteLater, Qt::QueuedConnection);
    thread->Run();
}

} // namespace CorvaneWS
