#include "WebRequest.h"

#include "WebServiceSettings.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {

// The body of a request, which may be read through once and never rewound.
//
// When the peer closes the connection after reading a request and before
// answering it, Qt's HTTP/1 stack sends the request again on a new connection,
// up to three more times within a few milliseconds, and nothing in
// QNetworkRequest turns that off. Before each re-send it rewinds the request's
// body, and when the body refuses it ends the reply with ContentReSendError
// instead. A POST changes the service's data (the usage records), and every
// challenge a GET asks for makes the service issue a new one, so each request
// reaches the service once per attempt: this body refuses to rewind once it
// has been read, and an empty one (a GET's, which Qt never reads) refuses
// every rewind. A QByteArray or QBuffer body would not do: Qt rewinds its own
// copy of those.
class SendOnceBody : public QIODevice {
public:
    SendOnceBody(const QByteArray &data, QObject *parent) : QIODevice(parent), m_data(data) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override {
        // Forward only, once reading has begun.
        if (m_data.isEmpty() || (m_read && pos < this->pos()))
            return false;
        return QIODevice::seek(pos);
    }
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        m_read = true;
        const qint64 count = qMin(maxSize, qint64(m_data.size()) - pos());
        if (count <= 0)
            return 0;
        memcpy(data, m_data.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_data;
    bool m_read = false;
};

// Whether the reply's error says no more than its HTTP status: Qt turns an
// answer of status 400 or above into one of these errors, and the answer
// itself arrived whole. Any other error (the connection closed early, a
// broken answer, a refused re-send) means it did not.
bool errorFromStatusOnly(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

} // namespace

WebRequest::WebRequest(QObject *context, Callback done) : m_context(context), m_done(std::move(done)) {
    m_manager = new QNetworkAccessManager(this);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_deadline.setSingleShot(true);
    // A deadline is kept to the millisecond: Qt's default timers may fire up
    // to 5 % late, which is 1.5 s on the token's 30 s.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &WebRequest::onTimeout);
    if (context)
        connect(context, &QObject::destroyed, this, &WebRequest::cancel);
}

void WebRequest::get(const QUrl &url, int timeoutMs, QObject *context, Callback done) {
    auto *request = new WebRequest(context, std::move(done));
    request->start(url, nullptr, timeoutMs);
}

void WebRequest::post(const QUrl &url, const QByteArray &formBody, int timeoutMs, QObject *context, Callback done) {
    auto *request = new WebRequest(context, std::move(done));
    request->start(url, &formBody, timeoutMs);
}

void WebRequest::start(const QUrl &url, const QByteArray *formBody, int timeoutMs) {
    QNetworkRequest request(url);
    request.setSslConfiguration(WebServiceSettings::currentSslConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // HTTP/1.1, whose re-sending SendOnceBody stops; an HTTP/2 stream takes
    // another road through Qt.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The body as sent, so that its length can be held against Content-Length.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    if (formBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, formBody->size());
        m_reply = m_manager->post(request, new SendOnceBody(*formBody, this));
    } else {
        // A GET carrying an empty body of its own: Qt's get() gives no body
        // that could refuse a re-send. Qt announces it as "Content-Length: 0".
        m_reply = m_manager->sendCustomRequest(request, QByteArrayLiteral("GET"), new SendOnceBody({}, this));
    }
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &WebRequest::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &WebRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &WebRequest::onFinished);
    m_due = QDeadlineTimer(timeoutMs, Qt::PreciseTimer);
    m_deadline.start(timeoutMs);
}

const WebRequest::AnnouncedLength &WebRequest::announcedLength() {
    if (!m_announcedLength) {
        AnnouncedLength length;
        const QByteArray name = QByteArrayLiteral("Content-Length");
        length.present = m_reply && m_reply->hasRawHeader(name);
        if (length.present) {
            // Qt's own reading takes a sign and blanks around the digits;
            // the grammar has neither.
            const QByteArray text = m_reply->rawHeader(name);
            length.valid =
                !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (length.valid)
                length.bytes = text.toLongLong(&length.valid);
        }
        m_announcedLength = length;
    }
    return *m_announcedLength;
}

void WebRequest::refuseBeyondLimit(qint64 bytes) {
    if (bytes <= MaxAnswerBytes || m_tooLarge)
        return;
    m_tooLarge = true;
    if (m_reply && !m_finished)
        m_reply->abort(); // closes the connection; the reply lands in onFinished
}

void WebRequest::onMetaDataChanged() {
    // An answer that announces more than the limit is not waited for.
    if (!m_reply || m_finished)
        return;
    const AnnouncedLength &length = announcedLength();
    if (length.valid)
        refuseBeyondLimit(length.bytes);
}

void WebRequest::takeAvailable() {
    // One byte past the limit is enough to know.
    m_body += m_reply->read(MaxAnswerBytes + 1 - m_body.size());
    refuseBeyondLimit(m_body.size());
}

void WebRequest::onReadyRead() {
    if (m_reply && !m_finished)
        takeAvailable();
}

bool WebRequest::wholeAnswer(int status) {
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error != QNetworkReply::NoError && !(status >= 400 && errorFromStatusOnly(error)))
        return false;
    // A length the peer announced must be a number and match what came: Qt
    // reads an answer whose Content-Length is no number up to the close and
    // takes it as whole. Without one, the answer ends at the close or at its
    // last chunk, and Qt reports an answer cut short in its chunks.
    if (m_reply->hasRawHeader(QByteArrayLiteral("Transfer-Encoding")))
        return true;
    const AnnouncedLength &length = announcedLength();
    return !length.present || (length.valid && length.bytes == m_body.size());
}

void WebRequest::onTimeout() {
    m_timedOut = true;
    if (m_reply)
        m_reply->abort(); // finishes the reply, which lands in onFinished
    else
        onFinished();
}

void WebRequest::onFinished() {
    if (m_finished)
        return;
    m_finished = true;
    m_deadline.stop();
    if (m_due.hasExpired())
        m_timedOut = true;

    Result result;
    result.timedOut = m_timedOut;
    if (m_reply && !m_timedOut && !m_tooLarge) {
        takeAvailable(); // what is left after the last readyRead
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!m_tooLarge && status.isValid() && wholeAnswer(status.toInt())) {
            result.answered = true;
            result.status = status.toInt();
            result.body = m_body;
        }
    }

    if (m_done) {
        QObject *receiver = m_context ? m_context.data() : QCoreApplication::instance();
        QMetaObject::invokeMethod(
            receiver, [done = std::move(m_done), result] { done(result); }, Qt::QueuedConnection);
        m_done = nullptr;
    }
    // Deleting the manager closes its connection: nothing is kept for reuse.
    deleteLater();
}

void WebRequest::cancel() {
    m_done = nullptr;
    m_finished = true;
    m_deadline.stop();
    if (m_reply)
        m_reply->abort();
    deleteLater();
}
