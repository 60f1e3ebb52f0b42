#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

// Where and how the program reaches the maker's web service. The program
// always runs with defaults(): the host compiled into Settings::MakerHost on
// port 443, verified against the system's certificate authorities. Tests hand
// in a loopback host, a certificate authority of their own and shorter
// time-outs through setCurrent(); nothing reads an environment variable or a
// command-line option for it.
struct WebServiceSettings {
    QString host;
    quint16 port = 443;
    // Trusted in addition to the system's authorities, never instead of
    // verification.
    QList<QSslCertificate> extraCaCertificates;

    // Each is a total deadline for one exchange, enforced by a timer.
    int connectionCheckTimeoutMs = 3000;
    int tokenTimeoutMs = 30000;
    int postTimeoutMs = 15000;
    int updateCheckTimeoutMs = 15000;

    static WebServiceSettings defaults();
    static const WebServiceSettings &current();
    static void setCurrent(const WebServiceSettings &settings);

    // "https://host/WebServices/interface.php" (the port only when it is not 443).
    QUrl endpoint() const;
    // The TLS configuration of every connection: peer verification on, with
    // the system's authorities plus extraCaCertificates.
    QSslConfiguration sslConfiguration() const;
    // The same for current(), made once per setCurrent().
    static const QSslConfiguration &currentSslConfiguration();
};
