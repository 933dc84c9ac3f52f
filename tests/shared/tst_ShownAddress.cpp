#include <QTest>

#include "shared/ShownAddress.h"

namespace venlo
{

class tst_ShownAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shown_data();
    void shown();
};

void tst_ShownAddress::shown_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *address, const char *expected) {
        QTest::newRow(address) << QString::fromLatin1(address) << QString::fromLatin1(expected);
    };
    row("", "");
    row("ftp.example.jp", "ftp.example.jp");
    row("ftps:ftp.example.jp:2121", "ftps:ftp.example.jp:2121");
    row("[::1]:21", "[::1]:21");
    row("taro:himitsu@host", "****@host");
    row("himitsu@host:21", "****@host:21");
    row("taro:hi@mi@tsu@host", "****@host");
    row("socks5://taro:himitsu@host:1080", "socks5://****@host:1080");
    row("ftp://taro:himitsu@host/a@b", "ftp://****@b");
    row("taro:hi://mitsu@host", "****@host");
    row("taro:himitsu@host://", "****@host://");
    row("@", "****@");
}

void tst_ShownAddress::shown()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(shownAddress(address), expected);
}

} // namespace venlo

QTEST_APPLESS_MAIN(venlo::tst_ShownAddress)
#include "tst_ShownAddress.moc"
