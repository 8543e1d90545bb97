/*
 * Works out the proxy for the HTTP clients. It parses stored ProxyServer-style text and the
 * http_proxy environment value into a host and a port, and checks ports as the clients take them.
 * applyProxySettings then combines the stored and system choices into a ProxyApplication, whose
 * applyTo pushes the host, and when asked the port, into a client.
 */
#include "app/settings/ProxySettings.h"

#include "common/http/HttpClient.h"

#include <QStringList>
#include <QUrl>

namespace holdfolio {

namespace {

// Splits at the first colon, so "a:b:c" gives host "a" and port "b:c", and "host:" gives an empty
// port; an entry without a colon or with an empty host gives nothing.
std::optional<ProxyAddress> splitHostPort(const QString& entry) {
    const qsizetype colon = entry.indexOf(u':');
    if (colon < 0) {
        return std::nullopt;
    }
    ProxyAddress a{entry.left(colon).trimmed(), entry.mid(colon + 1).trimmed()};
    if (a.host.isEmpty()) {
        return std::nullopt;
    }
    return a;
}

} // namespace

std::optional<ProxyAddress> parseProxyServer(const QString& text) {
    // A list is recognised by its "protocol=" entries rather than by the word http, so a plain
    // host whose name holds "http" still reads as host:port.
    if (!text.contains(u'=')) {
        return splitHostPort(text.trimmed());
    }
    // Entries are read in order and the first whose protocol is http in any case wins, e.g.
    // "ftp=a:21;HTTP=b:8080" gives host b, port 8080; an http entry that fails to split gives
    // nothing without trying later entries.
    for (const QString& entry : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq >= 0 && entry.left(eq).trimmed().compare(u"http", Qt::CaseInsensitive) == 0) {
            return splitHostPort(entry.mid(eq + 1).trimmed());
        }
    }
    return std::nullopt;
}

std::optional<ProxyAddress> systemProxy(const QProcessEnvironment& env) {
    QString text = env.value(QStringLiteral("http_proxy")).trimmed();
    if (text.isEmpty()) {
        text = env.value(QStringLiteral("HTTP_PROXY")).trimmed();
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (!text.contains(QLatin1StringView("://"))) {
        text.prepend(QLatin1StringView("http://"));
    }
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return ProxyAddress{url.host(), QString::number(url.port(1080))};
}

std::optional<int> proxyPortNumber(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

void ProxyApplication::applyTo(HttpClient& client, bool withPort) const {
    client.setProxyHost(clientHost);
    // Without a valid port the client keeps the port it already has; it is not reset.
    if (withPort && clientPort) {
        client.setProxyPort(*clientPort);
    }
}

ProxyApplication applyProxySettings(const QString& storedProxy, const QString& storedPort,
                                    const std::optional<ProxyAddress>& system) {
    // A stored port that is not a number still shows in the dialog as written, but leaves
    // clientPort empty.
    const QString port = storedPort.isEmpty() ? QStringLiteral("80") : storedPort;
    ProxyApplication a;
    a.optionsProxy = storedProxy.trimmed();
    a.optionsPort = port.trimmed();
    a.clientHost = storedProxy.trimmed();
    a.clientPort = proxyPortNumber(port);
    // Only when no host is stored does the system proxy take over. Its port always goes to the
    // dialog, but it replaces the client port only when it is a valid number; otherwise the
    // clients keep the stored port.
    if (a.clientHost.isEmpty() && system && !system->host.isEmpty()) {
        a.optionsProxy = system->host;
        a.optionsPort = system->port;
        a.clientHost = system->host;
        if (const auto systemPort = proxyPortNumber(system->port)) {
            a.clientPort = systemPort;
        }
    }
    return a;
}

} // namespace holdfolio
