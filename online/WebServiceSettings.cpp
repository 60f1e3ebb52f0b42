#include "online/WebServiceSettings.h"

#include "app/Settings.h"

namespace {
WebServiceSettings &currentSettings() {
    static WebServiceSettings settings = WebServiceSettings::defaults();
    return settings;
}
} // namespace

WebServiceSettings WebServiceSettings::defaults() {
    WebServiceSettings settings;
    settings.host = QString::fromLatin1(Settings::MakerHost);
    return settings;
}

const WebServiceSettings &WebServiceSettings::current() { return currentSettings(); }

void WebServiceSettings::setCurrent(const WebServiceSettings &settings) { currentSettings() = settings; }

QUrl WebServiceSettings::endpoint() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    if (port != 443)
        url.setPort(port);
    url.setPath(QStringLiteral("/WebServices/interface.php"));
    return url;
}

QSslConfiguration WebServiceSettings::sslConfiguration() const {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCaCertificates.isEmpty())
        config.addCaCertificates(extraCaCertificates);
    return config;
}
