#include "online/WebRequest.h"

#include "online/WebServiceSettings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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
        m_reply = m_manager->post(request, *formBody);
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
