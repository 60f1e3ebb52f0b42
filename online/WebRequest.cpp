#include "WebRequest.h"

#include "WebServiceSettings.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The body of a POST, which may be read through once and never rewound.
//
// When the peer closes the connection after reading a request and before
// answering it, Qt's HTTP/1 stack sends the request again on a new connection,
// up to three more times within a few milliseconds, and nothing in
// QNetworkRequest turns that off. Before each re-send it rewinds the body, and
// when the body refuses it ends the reply with ContentReSendError instead. A
// POST changes the service's data (the usage records), so it reaches the
// service once per attempt: this body refuses to rewind once it has been read.
// A QByteArray or QBuffer body would not do: Qt rewinds its own copy of those.
class SendOnceBody : public QIODevice {
public:
    SendOnceBody(const QByteArray &data, QObject *parent) : QIODevice(parent), m_data(data) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override {
        // Forward only, once reading has begun.
        if (m_read && pos < this->pos())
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

} // namespace

WebRequest::WebRequest(QObject *context, Callback done) : m_context(context), m_done(std::move(done)) {
    m_manager = new QNetworkAccessManager(this);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_deadline.setSingleShot(true);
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
    if (formBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, formBody->size());
        // HTTP/1.1, whose re-sending SendOnceBody stops; an HTTP/2 stream
        // takes another road through Qt.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        m_reply = m_manager->post(request, new SendOnceBody(*formBody, this));
    } else {
        m_reply = m_manager->get(request);
    }
    connect(m_reply, &QNetworkReply::finished, this, &WebRequest::onFinished);
    m_deadline.start(timeoutMs);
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

    Result result;
    result.timedOut = m_timedOut;
    if (m_reply && !m_timedOut) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            result.answered = true;
            result.status = status.toInt();
            result.body = m_reply->readAll();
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
