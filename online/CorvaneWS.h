#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

// The client of the maker's web service. Every request goes over HTTPS to
// "/WebServices/interface.php" on the host of WebServiceSettings, on a
// connection of its own; nothing is kept between requests.
//
// The requests are asynchronous: each function returns at once and hands its
// result to the callback through the event loop, never from inside the call.
// When the context object is destroyed first, the request is dropped and the
// callback is not called. No function logs a token, a licence id or a form.
namespace CorvaneWS {

// Form fields in the order they are sent.
using FormFields = QList<QPair<QString, QString>>;
using TextCallback = std::function<void(const QString &)>;

// The token of a request for which no challenge could be obtained; it is
// sent all the same.
extern const QString NoConnection;

QUrl endpoint();
// The version text sent with every request, e.g. "1.0.0".
QString versionText();

// Sets a field, replacing a field of the same key where it stands.
void setField(FormFields &fields, const QString &key, const QString &value);

// The body of a form post: each key and value percent-encoded (UTF-8, every
// byte outside A-Z a-z 0-9 - . _ ~ escaped, so "+" is sent as %2B and never
// read back as a blank), joined by "=" and "&".
QByteArray encodeFormData(const FormFields &fields);

// The answer to the service's challenge. The challenge must be exactly ten
// characters (Unicode code points, so a non-ASCII challenge counts the same
// as an ASCII one); anything else gives NoConnection.
//
// The rule, shared with the service: for each position i from 0 to 9, with c
// the character's code point and p the code point of the character before it
// (position 0 takes position 9), the number is (31 * c + p) mod 1009. The
// token is the ten numbers in decimal, one after the other, without
// separators or padding.
QString deriveTokenFromKey(const QString &challenge);

// GET "?request_type=authRequest": the challenge as the service sent it
// (decoded as UTF-8, untrimmed, whatever the HTTP status), or NoConnection
// when no whole answer came within the token time-out (see WebRequest).
void makeAuthRequest(QObject *context, TextCallback done);
// A new token for one request, or NoConnection. Tokens are never reused.
void getFreshToken(QObject *context, TextCallback done);

// Posts a form to the endpoint. Sets "version", "token" (a fresh one, or
// NoConnection: the post is made all the same) and "request_type" in the
// fields, replacing any the caller set, and sends them as
// application/x-www-form-urlencoded. The callback gets the answer's body
// whatever its HTTP status, or an empty text when the post failed (no whole
// answer, see WebRequest) or did not finish within the post time-out.
void performWSRequest(const QString &requestType, FormFields fields, QObject *context, TextCallback done);

// Whether a verified TLS connection to the host opens within the connection
// check's time-out; the connection is closed at once and nothing is requested.
// Defined with the check's classes in ConnectionCheck.cpp.
void checkConnection(QObject *context, std::function<void(bool)> done);

} // namespace CorvaneWS
