#include "ftp/protocol/HostPort.h"
#include "ftp/protocol/ServerAddress.h"

#include <QStringDecoder>

namespace venlo
{

namespace
{
constexpr quint16 httpPort = 8080;
constexpr quint16 socksPort = 1080;

struct Login {
    QString user, password;
};

/// "%40" and the like as UTF-8; nothing when a percent sign begins no such pair or the bytes are
/// no text.
std::optional<QString> percentDecoded(const QString &text)
{
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    const QByteArray coded = text.toUtf8();
    for (qsizetype at = coded.indexOf('%'); at >= 0; at = coded.indexOf('%', at + 1)) {
        if (coded.size() - at < 3 || !isHex(coded[at + 1]) || !isHex(coded[at + 2]))
            return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArray::fromPercentEncoding(coded));
    if (utf8.hasError() || decoded.isEmpty() || decoded.contains(QChar(0)))
        return std::nullopt;
    return decoded;
}

std::optional<Login> readLogin(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    auto user = percentDecoded(text.left(colon));
    auto password = percentDecoded(text.mid(colon + 1));
    if (!user || !password)
        return std::nullopt;
    return Login{*std::move(user), *std::move(password)};
}

std::optional<QNetworkProxy> readSocks(const QString &text)
{
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    const auto server = readHostPort(text.mid(at + 1));
    const auto login = at < 0 ? Login{} : readLogin(text.left(at));
    if (!server || !login)
        return std::nullopt;
    return QNetworkProxy(QNetworkProxy::Socks5Proxy, server->host, server->port.value_or(socksPort),
                         login->user, login->password);
}

std::optional<QNetworkProxy> readProxy(const QString &text)
{
    const QString http = QStringLiteral("http://");
    const QString socks = QStringLiteral("socks5://");
    if (text.startsWith(socks, Qt::CaseInsensitive))
        return readSocks(text.mid(socks.size()));
    const bool named = text.startsWith(http, Qt::CaseInsensitive);
    const auto server = readHostPort(named ? text.mid(http.size()) : text);
    if (!server || (!named && !server->port))
        return std::nullopt;
    return QNetworkProxy(QNetworkProxy::HttpProxy, server->host, server->port.value_or(httpPort));
}
} // namespace

Result<QNetworkProxy> parseProxy(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const auto proxy = readProxy(text.trimmed());
    if (!proxy) // the text may hold a password, so that the message must not quote it
        return Error{ErrorClass::Local,
                     QStringLiteral("not a proxy: host:port, http://host:port or "
                                    "socks5://user:password@host:port is"),
                     0};
    return *proxy;
}

} // namespace venlo
