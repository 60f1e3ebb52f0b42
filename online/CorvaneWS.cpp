/*
 * Sends form requests to the web service in two steps: a GET with request_type=authRequest fetches
 * a challenge, a token is derived from it, then the fields, with version, token and request_type
 * set, are POSTed URL-encoded. Callbacks get the answer body as text; a failed challenge fetch
 * gives NoConnection, a failed post an empty string.
 */
#include "CorvaneWS.h"

#include "AppState.h"
#include "WebRequest.h"
#include "WebServiceSettings.h"

#include <QUrlQuery>

namespace CorvaneWS {

const QString NoConnection = QStringLiteral("No Connection");

QUrl endpoint() { return WebServiceSettings::current().endpoint(); }

QString versionText() { return AppState::versionString(); }

// Overwrites the first field with that key in place, appending only when the key is absent, so
// repeated calls never duplicate a key.
void setField(FormFields &fields, const QString &key, const QString &value) {
    for (auto &field : fields) {
        if (field.first == key) {
            field.second = value;
            return;
        }
    }
    fields.append({key, value});
}

// Pairs are joined in list order; an empty list gives an empty body.
QByteArray encodeFormData(const FormFields &fields) {
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key);
        body += '=';
        body += QUrl::toPercentEncoding(value);
    }
    return body;
}

// Each code point is combined with the one before it, the first wrapping to the last: with 'A'
// (65) first and 'B' (66) last, 31*65+66 = 2081, and 2081 mod 1009 gives 63. The numbers are
// concatenated without separators.
QString deriveTokenFromKey(const QString &challenge) {
    const QList<uint> codes = challenge.toUcs4();
    if (codes.size() != 10)
        return NoConnection;
    QString token;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const quint64 current = codes.at(i);
        const quint64 previous = codes.at((i + codes.size() - 1) % codes.size());
        token += QString::number((31 * current + previous) % 1009);
    }
    return token;
}

void makeAuthRequest(QObject *context, TextCallback done) {
    QUrl url = endpoint();
    url.setQuery(QStringLiteral("request_type=authRequest"));
    WebRequest::get(url, WebServiceSettings::current().tokenTimeoutMs, context,
                    [done = std::move(done)](const WebRequest::Result &result) {
                        done(result.answered ? QString::fromUtf8(result.body) : NoConnection);
                    });
}

void getFreshToken(QObject *context, TextCallback done) {
    makeAuthRequest(context, [done = std::move(done)](const QString &challenge) {
        // Compared case-insensitively, so a body reading "no connection" also passes through
        // underived.
        if (challenge.compare(NoConnection, Qt::CaseInsensitive) == 0)
            done(challenge);
        else
            done(deriveTokenFromKey(challenge));
    });
}

void performWSRequest(const QString &requestType, FormFields fields, QObject *context, TextCallback done) {
    setField(fields, QStringLiteral("version"), versionText());
    // A context destroyed while the token is fetched cancels the post; a null context never
    // cancels.
    QPointer<QObject> guard(context);
    getFreshToken(context, [requestType, fields, guard, hadContext = context != nullptr,
                            done = std::move(done)](const QString &token) mutable {
        if (hadContext && !guard)
            return;
        setField(fields, QStringLiteral("token"), token);
        setField(fields, QStringLiteral("request_type"), requestType);
        WebRequest::post(endpoint(), encodeFormData(fields), WebServiceSettings::current().postTimeoutMs, guard.data(),
                         [done = std::move(done)](const WebRequest::Result &result) {
                             done(result.answered ? QString::fromUtf8(result.body) : QString());
                         });
    });
}

} // namespace CorvaneWS
