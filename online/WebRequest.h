#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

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
    //
    // The limit holds for the body only. Qt 6.4's HTTP/1 reader gathers the
    // status line, the whole header block and each chunk-size line in memory
    // without a bound before it hands any of it over, and neither
    // QNetworkAccessManager nor QNetworkRequest nor QNetworkReply has a
    // setting that bounds them (the read buffer size holds for the body
    // only). A peer that sends header lines without end therefore holds more
    // and more memory until the deadline ends the exchange.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;

    static void get(const QUrl &url, int timeoutMs, QObject *context, Callback done);
    static void post(const QUrl &url, const QByteArray &formBody, int timeoutMs, QObject *context, Callback done);

private:
    // What Qt keeps of an answer that has not been read yet; the rest waits
    // in the connection until onReadyRead takes it.
    static constexpr qint64 ReadBufferBytes = 16 * 1024;

    // The answer's Content-Length, read from its headers once.
    struct AnnouncedLength {
        bool present = false;
        bool valid = false; // decimal digits only, as the HTTP grammar has it
        qint64 bytes = 0;
    };

    WebRequest(QObject *context, Callback done);
    void start(const QUrl &url, const QByteArray *formBody, int timeoutMs);
    void onMetaDataChanged();
    void onReadyRead();
    void takeAvailable();
    void refuseBeyondLimit(qint64 bytes);
    const AnnouncedLength &announcedLength();
    void onFinished();
    bool wholeAnswer(int status);
    void onTimeout();
    void cancel();

    QPointer<QObject> m_context;
    Callback m_done;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    // When the deadline passes, read at the end of the exchange as well: an
    // answer that completes after it is never used, even when its last bytes
    // are handled before the timer's own event.
    QDeadlineTimer m_due;
    QByteArray m_body;
    std::optional<AnnouncedLength> m_announcedLength;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_finished = false;
};
