// Which proxy the HTTP clients use: the one stored in the settings, else the system's.
//
// The system proxy on this platform is the http_proxy (or HTTP_PROXY) environment variable.
// The parser for Windows "ProxyServer"-style text is kept for settings that carry such text.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace holdfolio {

class HttpClient;

struct ProxyAddress {
    QString host;
    QString port; // as written; may be empty or not a number
    friend bool operator==(const ProxyAddress&, const ProxyAddress&) = default;
};

// "host:port", or a per-protocol list "ftp=a:21;http=b:8080;https=c:443" of which the entry for
// protocol http counts. Nothing when there is no host (no ":" in the entry, or no http entry).
std::optional<ProxyAddress> parseProxyServer(const QString& text);

// The system proxy: http_proxy, else HTTP_PROXY, as "[scheme://][user:password@]host[:port][/]".
// A missing port reads "1080", as curl and friends take it. Any user and password are dropped:
// the clients carry only host and port. Nothing when neither variable names a host.
std::optional<ProxyAddress>
systemProxy(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// A port as the clients take it: an integer 1..65535, else nothing.
std::optional<int> proxyPortNumber(const QString& text);

// What a settings read does with the proxy: what the Options dialog shows, and what the clients
// get. The quote, streamer and version-check clients take host and port; the fourth client takes
// only the host. Without a port the clients keep the port they have.
struct ProxyApplication {
    QString optionsProxy;
    QString optionsPort;
    QString clientHost;
    std::optional<int> clientPort;

    void applyTo(HttpClient& client, bool withPort) const;
};

// storedPort empty stands for "80". The system proxy is used only while no host is stored;
// because the Options dialog then shows it, the next save stores it.
ProxyApplication applyProxySettings(const QString& storedProxy, const QString& storedPort,
                                    const std::optional<ProxyAddress>& system);

} // namespace holdfolio
