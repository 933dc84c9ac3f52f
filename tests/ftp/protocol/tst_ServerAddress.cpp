#include "ftp/protocol/ServerAddress.h"

#include <QTest>

namespace venlo::test
{

/// Server and proxy texts as people type them.
class ServerAddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void address_data();
    void address();
    void tls_data();
    void tls();
    void notAnAddress_data();
    void notAnAddress();
    void proxy_data();
    void proxy();
    void notAProxy_data();
    void notAProxy();
    void emptyIsNoProxy();
    void errorsNeverShowThePassword();
};

void ServerAddressTest::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    const auto row = [](const char *what, const char *text, const char *host, int port) {
        QTest::newRow(what) << QString::fromUtf8(text) << QString::fromUtf8(host) << port;
    };
    row("host", "ftp.example.com", "ftp.example.com", 21);
    row("host and port", "ftp.example.com:2121", "ftp.example.com", 2121);
    row("smallest port", "h:1", "h", 1);
    row("largest port", "h:65535", "h", 65535);
    row("IPv4", "127.0.0.1", "127.0.0.1", 21);
    row("IPv4 and port", "127.0.0.1:2121", "127.0.0.1", 2121);
    row("IPv6", "::1", "::1", 21);
    row("long IPv6", "2001:db8::2121", "2001:db8::2121", 21);
    row("IPv6 with a scope", "fe80::1%eth0", "fe80::1%eth0", 21);
    row("IPv6 in brackets", "[::1]", "::1", 21);
    row("IPv6 and port", "[::1]:2121", "::1", 2121);
    row("blanks around", "  ftp.example.com:2121\t", "ftp.example.com", 2121);
    row("ideographic blank around", "　ftp.example.com　", "ftp.example.com", 21);
    row("underscore", "my_host", "my_host", 21);
    row("Japanese host", "日本語.example", "日本語.example", 21);
}

void ServerAddressTest::address()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const auto read = ServerAddress::parse(text);
    QVERIFY(read.ok());
    QCOMPARE(read.value().host, host);
    QCOMPARE(static_cast<int>(read.value().port), port);
}

void ServerAddressTest::tls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("use");
    const auto row = [](const char *text, const char *host, int port, TlsUse use) {
        QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(host) << port
                            << static_cast<int>(use);
    };
    row("example.com", "example.com", 21, TlsUse::Offered);
    row("ftp:example.com", "example.com", 21, TlsUse::Never);
    row("ftp:example.com:2121", "example.com", 2121, TlsUse::Never);
    row("ftps:example.com", "example.com", 21, TlsUse::Must);
    row("FTPS:example.com:2121", "example.com", 2121, TlsUse::Must);
    row("ftpsi:example.com", "example.com", 990, TlsUse::Implicit);
    row("ftpsi:example.com:21", "example.com", 21, TlsUse::Implicit);
    row("ftps:[::1]:21", "::1", 21, TlsUse::Must);
    row("ftps:::1", "::1", 21, TlsUse::Must);
    row(" ftps: example.com ", "example.com", 21, TlsUse::Must);
    // hosts of that name
    row("ftp", "ftp", 21, TlsUse::Offered);
    row("ftp:2121", "ftp", 2121, TlsUse::Offered);
    row("ftps:990", "ftps", 990, TlsUse::Offered);
    row("ftp.example.com", "ftp.example.com", 21, TlsUse::Offered);
    row("ftps:ftps:990", "ftps", 990, TlsUse::Must);
}

void ServerAddressTest::tls()
{
    QFETCH(QString, text);
    const auto read = ServerAddress::parse(text);
    QVERIFY(read.ok());
    QTEST(read.value().host, "host");
    QTEST(static_cast<int>(read.value().port), "port");
    QTEST(static_cast<int>(read.value().tls), "use");
}

void ServerAddressTest::notAnAddress_data()
{
    QTest::addColumn<QString>("text");
    const auto row = [](const char *what, const QString &text) { QTest::newRow(what) << text; };
    row("empty", QString());
    row("blanks", QStringLiteral("  "));
    row("port 0", QStringLiteral("h:0"));
    row("port too large", QStringLiteral("h:65536"));
    row("no port behind the colon", QStringLiteral("h:"));
    row("port with a sign", QStringLiteral("h:+21"));
    row("port with a blank", QStringLiteral("h: 21"));
    row("port in words", QStringLiteral("h:ftp"));
    row("full-width port", QStringLiteral("h:２１"));
    row("no host", QStringLiteral(":21"));
    row("two ports", QStringLiteral("h:21:22"));
    row("bracket not closed", QStringLiteral("[::1"));
    row("host in brackets", QStringLiteral("[host]:21"));
    row("IPv4 in brackets", QStringLiteral("[127.0.0.1]:21"));
    row("empty brackets", QStringLiteral("[]:21"));
    row("text behind brackets", QStringLiteral("[::1]x"));
    row("no port behind brackets", QStringLiteral("[::1]:"));
    row("blank inside", QStringLiteral("my host"));
    row("path", QStringLiteral("host/dir"));
    row("URL", QStringLiteral("ftp://host"));
    row("user", QStringLiteral("user@host"));
    row("CR LF at the end", QStringLiteral("host\r\n"));
    row("LF inside", QStringLiteral("ho\nst"));
    row("NUL inside", QStringLiteral("ho") + QChar(0) + QStringLiteral("st"));
    row("NUL at the end", QStringLiteral("host") + QChar(0));
    row("prefix alone", QStringLiteral("ftps:"));
    row("two prefixes", QStringLiteral("ftps:ftp:host"));
    row("port with a blank behind a prefix", QStringLiteral("ftps: 21"));
    row("LF before a prefix", QStringLiteral("\nftps:host"));
    row("LF behind a prefix", QStringLiteral("ftps:\nhost"));
    row("URL of a prefix", QStringLiteral("ftps://host"));
    row("much too long", QString(300, QLatin1Char('a')));
}

void ServerAddressTest::notAnAddress()
{
    QFETCH(QString, text);
    const auto read = ServerAddress::parse(text);
    QVERIFY(!read.ok());
    QCOMPARE(read.error().kind, ErrorClass::Local);
    QVERIFY(read.error().words.startsWith(QStringLiteral("not a server: ")));
    QVERIFY(!read.error().words.contains(QLatin1Char('\n')));
    QVERIFY(read.error().words.size() < 200);
}

void ServerAddressTest::proxy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QNetworkProxy>("expected");
    const auto http = QNetworkProxy::HttpProxy;
    const auto socks = QNetworkProxy::Socks5Proxy;
    const auto row = [](const char *what, const char *text, QNetworkProxy::ProxyType type,
                        const char *host, quint16 port, const char *user = "",
                        const char *password = "") {
        QTest::newRow(what) << QString::fromUtf8(text)
                            << QNetworkProxy(type, QString::fromUtf8(host), port,
                                             QString::fromUtf8(user), QString::fromUtf8(password));
    };
    row("host and port", "proxy:3128", http, "proxy", 3128);
    row("IPv6 and port", "[::1]:3128", http, "::1", 3128);
    row("http", "http://proxy:3128", http, "proxy", 3128);
    row("http without a port", "http://proxy", http, "proxy", 8080);
    row("http with IPv6", "http://[::1]", http, "::1", 8080);
    row("capitals", "HTTP://Proxy:3128", http, "Proxy", 3128);
    row("blanks around", "  http://proxy:3128 ", http, "proxy", 3128);
    row("socks5", "socks5://proxy:9050", socks, "proxy", 9050);
    row("socks5 without a port", "socks5://proxy", socks, "proxy", 1080);
    row("socks5 with IPv6", "socks5://[::1]:9050", socks, "::1", 9050);
    row("socks5 with a login", "socks5://user:pass@proxy:9050", socks, "proxy", 9050, "user",
        "pass");
    row("password with a colon", "socks5://user:a:b@proxy", socks, "proxy", 1080, "user", "a:b");
    row("password with an at sign", "socks5://user:a@b@proxy", socks, "proxy", 1080, "user", "a@b");
    row("percent signs", "socks5://u%40x:p%3a%25@proxy", socks, "proxy", 1080, "u@x", "p:%");
    row("Japanese in percent signs", "socks5://%E6%97%A5:p@proxy", socks, "proxy", 1080, "日", "p");
}

void ServerAddressTest::proxy()
{
    QFETCH(QString, text);
    QFETCH(QNetworkProxy, expected);
    const auto read = parseProxy(text);
    QVERIFY(read.ok());
    QCOMPARE(read.value().type(), expected.type());
    QCOMPARE(read.value().hostName(), expected.hostName());
    QCOMPARE(read.value().port(), expected.port());
    QCOMPARE(read.value().user(), expected.user());
    QCOMPARE(read.value().password(), expected.password());
}

void ServerAddressTest::notAProxy_data()
{
    QTest::addColumn<QString>("text");
    const auto row = [](const char *what, const QString &text) { QTest::newRow(what) << text; };
    row("host without a port", QStringLiteral("proxy"));
    row("IPv6 without a port", QStringLiteral("::1"));
    row("port 0", QStringLiteral("proxy:0"));
    row("port too large", QStringLiteral("http://proxy:65536"));
    row("another scheme", QStringLiteral("https://proxy:443"));
    row("socks4", QStringLiteral("socks4://proxy:1080"));
    row("no host", QStringLiteral("http://"));
    row("only a port", QStringLiteral("socks5://:1080"));
    row("path", QStringLiteral("http://proxy:8080/path"));
    row("login for http", QStringLiteral("http://user:pass@proxy:8080"));
    row("login without a password", QStringLiteral("socks5://user@proxy"));
    row("empty user", QStringLiteral("socks5://:pass@proxy"));
    row("cut percent sign", QStringLiteral("socks5://user:p%4@proxy"));
    row("percent sign before letters", QStringLiteral("socks5://user:p%zz@proxy"));
    row("percent signs that are no text", QStringLiteral("socks5://user:%ff@proxy"));
    row("NUL in percent signs", QStringLiteral("socks5://user:a%00@proxy"));
    row("LF", QStringLiteral("proxy\n:8080"));
}

void ServerAddressTest::notAProxy()
{
    QFETCH(QString, text);
    const auto read = parseProxy(text);
    QVERIFY(!read.ok());
    QCOMPARE(read.error().kind, ErrorClass::Local);
    QVERIFY(!read.error().words.isEmpty());
}

void ServerAddressTest::emptyIsNoProxy()
{
    for (const char *text : {"", "  "}) {
        const auto read = parseProxy(QString::fromLatin1(text));
        QVERIFY(read.ok());
        QCOMPARE(read.value().type(), QNetworkProxy::NoProxy);
    }
}

void ServerAddressTest::errorsNeverShowThePassword()
{
    const auto read = parseProxy(QStringLiteral("socks5://user:geheim@proxy:0"));
    QVERIFY(!read.ok());
    QVERIFY(!read.error().words.contains(QStringLiteral("geheim")));
}

} // namespace venlo::test

QTEST_GUILESS_MAIN(venlo::test::ServerAddressTest)
#include "tst_ServerAddress.moc"
