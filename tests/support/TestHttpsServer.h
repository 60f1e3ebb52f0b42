#pragma once

// A scripted HTTPS peer on the loopback interface for the online-services
// tests, and the certificates it needs, made at test time by the openssl
// command. Header-only so that any test can include it without build changes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace TestSupport {

// A certificate authority that the client is told to trust, a server
// certificate it issued for 127.0.0.1, and a second server certificate issued
// by an authority nobody trusts.
struct TestCertificates {
    QSslCertificate ca;
    QSslCertificate serverCert;
    QSslKey serverKey;
    QSslCertificate untrustedCert;
    QSslKey untrustedKey;
    QString error; // empty when everything was made

    bool ok() const { return error.isEmpty(); }

    static TestCertificates make() {
        TestCertificates out;
        QTemporaryDir dir;
        if (!dir.isValid()) {
            out.error = QStringLiteral("no temporary folder");
            return out;
        }
        const QDir d(dir.path());
        auto write = [&](const QString &name, const QByteArray &text) {
            QFile file(d.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        write(QStringLiteral("req.cnf"), "[req]\ndistinguished_name = dn\n[dn]\n"
                                         "[v3_ca]\nbasicConstraints = critical,CA:TRUE\n"
                                         "keyUsage = critical,keyCertSign,cRLSign\n"
                                         "subjectKeyIdentifier = hash\n");
        write(QStringLiteral("server.ext"), "basicConstraints = CA:FALSE\n"
                                            "keyUsage = critical,digitalSignature\n"
                                            "extendedKeyUsage = serverAuth\n"
                                            "subjectAltName = IP:127.0.0.1,DNS:localhost\n");

        auto run = [&](const QStringList &args) {
            QProcess openssl;
            openssl.setWorkingDirectory(dir.path());
            openssl.setProcessChannelMode(QProcess::MergedChannels);
            openssl.start(QStringLiteral("openssl"), args);
            if (!openssl.waitForStarted(10000)) {
                out.error = QStringLiteral("the openssl command cannot be run: ") + openssl.errorString();
                return false;
            }
            openssl.waitForFinished(30000);
            if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
                out.error = QStringLiteral("openssl %1 failed: %2")
                                .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(openssl.readAll()));
                return false;
            }
            return true;
        };
        const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        auto makeCa = [&](const QString &name, const QString &subject) {
            return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                       QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                   name + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                   QStringLiteral("-subj"), subject, QStringLiteral("-config"),
                                   QStringLiteral("req.cnf"), QStringLiteral("-extensions"), QStringLiteral("v3_ca")});
        };
        auto makeServer = [&](const QString &name, const QString &caName, const QString &serial) {
            return run(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ecKey +
                       QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                   name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-config"),
                                   QStringLiteral("req.cnf")}) &&
                   run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        name + QStringLiteral(".csr"), QStringLiteral("-CA"), caName + QStringLiteral(".crt"),
                        QStringLiteral("-CAkey"), caName + QStringLiteral(".key"), QStringLiteral("-set_serial"),
                        serial, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                        QStringLiteral("server.ext"), QStringLiteral("-out"), name + QStringLiteral(".crt")});
        };
        if (!makeCa(QStringLiteral("ca"), QStringLiteral("/CN=Tessaly Test CA")) ||
            !makeServer(QStringLiteral("server"), QStringLiteral("ca"), QStringLiteral("1")) ||
            !makeCa(QStringLiteral("stranger"), QStringLiteral("/CN=Unknown Test CA")) ||
            !makeServer(QStringLiteral("untrusted"), QStringLiteral("stranger"), QStringLiteral("2")))
            return out;

        auto read = [&](const QString &name) {
            QFile file(d.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        out.ca = QSslCertificate(read(QStringLiteral("ca.crt")), QSsl::Pem);
        out.serverCert = QSslCertificate(read(QStringLiteral("server.crt")), QSsl::Pem);
        out.serverKey = QSslKey(read(QStringLiteral("server.key")), QSsl::Ec, QSsl::Pem);
        out.untrustedCert = QSslCertificate(read(QStringLiteral("untrusted.crt")), QSsl::Pem);
        out.untrustedKey = QSslKey(read(QStringLiteral("untrusted.key")), QSsl::Ec, QSsl::Pem);
        if (out.ca.isNull() || out.serverCert.isNull() || out.serverKey.isNull() || out.untrustedCert.isNull() ||
            out.untrustedKey.isNull())
            out.error = QStringLiteral("the certificates made by openssl cannot be read");
        return out;
    }
};

// The HTTPS peer. Each request is answered by the script for its
// request_type (the query key of a GET, the form field of a POST); a request
// without a script gets a 404. Every request is recorded, and so is every
// connection, including those that end right after the handshake.
class TestHttpsServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;   // kept to the millisecond, never early
        bool hang = false; // never answer
        QList<QPair<QByteArray, QByteArray>> headers;
        // Close the connection once the request has been read, without a
        // word of answer, as a server does that goes down mid-request.
        bool closeAfterReading = false;
        // Sent as the Content-Length instead of the body's true size (a body
        // cut short, or a length that is no number).
        QByteArray contentLength = QByteArray();
        bool noContentLength = false; // the body ends where the connection closes
        // After the body, this many more bytes follow, written as fast as the
        // client takes them, until all are sent or the client closes.
        qint64 streamBytes = 0;
        // Answered only when the test calls release() for its request type,
        // so that the test decides what happens while the answer is awaited.
        bool held = false;
    };

    struct Request {
        QByteArray method;
        QString path;
        QString query; // as sent, not decoded
        QByteArray contentType;
        QByteArray body;
        // Decoded the way a web server decodes a form: "+" is a blank, then
        // %XX escapes are undone.
        QList<QPair<QString, QString>> form;
        QString requestType;
        int connectionNumber = 0; // 1 for the first connection the peer accepted, and so on
        QString formValue(const QString &key) const {
            for (const auto &field : form)
                if (field.first == key)
                    return field.second;
            return QString();
        }
    };

    TestHttpsServer() = default;
    TestHttpsServer(const TestHttpsServer &) = delete;
    TestHttpsServer &operator=(const TestHttpsServer &) = delete;

    bool listen(const QSslCertificate &certificate, const QSslKey &key) {
        m_server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(config);
        QObject::connect(m_server.get(), &QSslServer::startedEncryptionHandshake, m_server.get(),
                         [this](QSslSocket *) { ++handshakesStarted; });
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(),
                         [this] { acceptPending(); });
        return m_server->listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server ? m_server->serverPort() : 0; }

    void script(const QString &requestType, const Reply &reply) { m_scripts.insert(requestType, reply); }
    // Sends the answers held back for requests of that type; false when none waits.
    bool release(const QString &requestType) {
        const QList<std::function<void()>> answers = m_held.take(requestType);
        for (const auto &answer : answers)
            answer();
        return !answers.isEmpty();
    }
    void clear() {
        requests.clear();
        connections = 0;
        handshakesStarted = 0;
        closed.clear();
        bytesStreamed = 0;
        streamsCut = 0;
    }
    QList<Request> requestsOfType(const QString &type) const {
        QList<Request> out;
        for (const Request &request : requests)
            if (request.requestType == type)
                out.append(request);
        return out;
    }

    // What the peer saw: every request read in full, each one counted, also
    // those that it closed the connection on without answering.
    QList<Request> requests;
    int handshakesStarted = 0; // every connection that reached the peer
    int connections = 0;       // those whose handshake completed
    QList<int> closed;         // the numbers of those that have ended, in order
    // Of the streamed answers: the bytes handed to the connection, and how
    // many streams the client closed before their end.
    qint64 bytesStreamed = 0;
    int streamsCut = 0;

    static QList<QPair<QString, QString>> decodeForm(const QByteArray &body) {
        QList<QPair<QString, QString>> fields;
        if (body.isEmpty())
            return fields;
        for (const QByteArray &pair : body.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            auto decode = [](QByteArray part) {
                part.replace('+', ' ');
                return QUrl::fromPercentEncoding(part);
            };
            fields.append({decode(eq < 0 ? pair : pair.left(eq)), decode(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
        }
        return fields;
    }

private:
    void acceptPending() {
        while (m_server->hasPendingConnections()) {
            auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
            if (!socket)
                continue;
            const int number = ++connections;
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this, number] { closed.append(number); });
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer, number] {
                *buffer += socket->readAll();
                handle(socket, *buffer, number);
            });
            if (socket->bytesAvailable() > 0) {
                *buffer += socket->readAll();
                handle(socket, *buffer, number);
            }
        }
    }

    void handle(QSslSocket *socket, QByteArray &buffer, int connectionNumber) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        qsizetype contentLength = 0;
        QByteArray contentType;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                contentLength = value.toLongLong();
            else if (name == "content-type")
                contentType = value;
        }
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;

        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        Request request;
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const qsizetype question = target.indexOf('?');
        request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
        request.query = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
        request.contentType = contentType;
        request.connectionNumber = connectionNumber;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.clear();
        if (request.method == "POST") {
            request.form = decodeForm(request.body);
            request.requestType = request.formValue(QStringLiteral("request_type"));
        } else {
            request.requestType = QUrlQuery(request.query).queryItemValue(QStringLiteral("request_type"));
        }
        requests.append(request);

        const Reply reply = m_scripts.value(request.requestType, Reply{404, "no script", 0, false, {}});
        if (reply.hang)
            return;
        if (reply.closeAfterReading) {
            socket->disconnectFromHost();
            return;
        }
        auto respond = [this, socket, reply] {
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
            out += "Content-Type: text/plain; charset=utf-8\r\n";
            if (!reply.noContentLength)
                out += "Content-Length: " +
                       (reply.contentLength.isNull() ? QByteArray::number(reply.body.size()) : reply.contentLength) +
                       "\r\n";
            out += "Connection: close\r\n";
            for (const auto &[name, value] : reply.headers)
                out += name + ": " + value + "\r\n";
            out += "\r\n" + reply.body;
            socket->write(out);
            if (reply.streamBytes > 0)
                stream(socket, reply.streamBytes);
            else
                socket->disconnectFromHost();
        };
        if (reply.held)
            m_held[request.requestType].append([socket = QPointer<QSslSocket>(socket), respond] {
                if (socket)
                    respond();
            });
        else if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, Qt::PreciseTimer, socket, respond);
        else
            respond();
    }

    // Writes padding in pieces, keeping little in the socket's own buffer, so
    // that what was handed over is about what the client has taken in.
    void stream(QSslSocket *socket, qint64 total) {
        auto left = std::make_shared<qint64>(total);
        auto pump = [this, socket, left] {
            static const QByteArray piece(16 * 1024, ' ');
            while (*left > 0 && socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() + socket->encryptedBytesToWrite() < 64 * 1024) {
                const QByteArray out = piece.left(int(qMin<qint64>(piece.size(), *left)));
                socket->write(out);
                *left -= out.size();
                bytesStreamed += out.size();
            }
            if (*left == 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this, left] {
            if (*left > 0)
                ++streamsCut;
        });
        pump();
    }

    std::unique_ptr<QSslServer> m_server;
    QHash<QString, Reply> m_scripts;
    QHash<QString, QList<std::function<void()>>> m_held;
};

// A port on which nothing listens: connections to it are refused.
inline quint16 refusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A plain TCP listener that accepts connections and never says a word: a
// TLS client waits in its handshake until its own deadline.
class SilentServer {
public:
    bool listen() {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_held.append(socket);
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    int accepted() const { return int(m_held.size()); }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
};

} // namespace TestSupport
