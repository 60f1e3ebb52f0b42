#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTPS exchange with the maker's web service on a connection of its
// own, which is closed when the exchange ends. The deadline is a timer over
// the whole exchange (connecting, the handshake, sending and the answer), not
// a pause between bytes. Redirects are not followed and the server's
// certificate is always verified; a certificate that does not verify fails the
// exchange like a refused connection.
//
// Each request reaches the peer once per call: when the peer closes the
// connection without answering, the exchange fails instead of being sent
// again. Only a whole answer counts: one cut short by the peer, one whose
// Content-Length is no number or does not match the body, and one larger
// than MaxAnswerBytes (no longer read once past it) fail the exchange.
//
// The result is delivered through the event loop, never from inside get() or
// post(), and not at all when the context object is destroyed first.
class WebRequest : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool answered = false; // a whole HTTP answer arrived in time, whatever its status
        int status = 0;
        QByteArray body;
        bool timedOut = false;
    };
    using Callback = std::function<void(const Result &)>;

    // Far above any answer of the service, which are a few dozen bytes.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;

    static void get(const QUrl &url, int timeoutMs, QObject *context, Callback done);
    static void post(const QUrl &url, const QByteArray &formBody, int timeoutMs, QObject *context, Callback done);

private:
    WebRequest(QObject *context, Callback done);
    void start(const QUrl &url, const QByteArray *formBody, int timeoutMs);
    void onMetaDataChanged();
    void onReadyRead();
    void takeAvailable();
    void onFinished();
    bool wholeAnswer(int status) const;
    void onTimeout();
    void cancel();

    QPointer<QObject> m_context;
    Callback m_done;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QByteArray m_body;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_finished = false;
};
