#include "WebServiceSettings.h"

#include "Settings.h"

#include <optional>

namespace {
struct Current {
    WebServiceSettings settings = WebServiceSettings::defaults();
    std::optional<QSslConfiguration> ssl;
};

Current &current() {
    static Current c;
    return c;
}
} // namespace

WebServiceSettings WebServiceSettings::defaults() {
    WebServiceSettings settings;
    settings.host = QString::fromLatin1(Settings::MakerHost);
    return settings;
}

const WebServiceSettings &WebServiceSettings::current() { return ::current().settings; }

void WebServiceSettings::setCurrent(const WebServiceSettings &settings) {
    Current &c = ::current();
    // Reading the system's authorities is slow: only a change of the
    // authorities makes the configuration anew.
    if (settings.extraCaCertificates != c.settings.extraCaCertificates)
        c.ssl.reset();
    c.settings = settings;
}

const QSslConfiguration &WebServiceSettings::currentSslConfiguration() {
    Current &c = ::current();
    if (!c.ssl)
        c.ssl = c.settings.sslConfiguration();
    return *c.ssl;
}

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
    // Adding to the default set would switch off the loading of the system's
    // authorities on demand; the full list keeps both.
    if (!extraCaCertificates.isEmpty())
        config.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCaCertificates);
    return config;
}
