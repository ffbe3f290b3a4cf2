/*
 * Checks the codec for a profile's user and password: encoding and decoding against fixed tables,
 * a round trip of each printable ASCII character at positions 1 to 20, and encodesFaithfully
 * against texts that do and do not survive.
 */
#include "tethra/codec.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tethra::uf_decode;
using tethra::uf_encode;

class TestCodec : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void printableAsciiFitsEveryPosition();
    void faithful_data();
    void faithful();
};

// Groups are 5 * (code + 3 * position - 34).
void TestCodec::encode_data()
{
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("null") << QString() << u""_s;
    QTest::newRow("one character") << u"a"_s << u"330"_s;
    // Each position adds 15 to the group: 330, 345, 360.
    QTest::newRow("repeated character") << u"aaa"_s << u"330345360"_s;
    QTest::newRow("three characters") << u"sa1"_s << u"420345120"_s;
    // 5 * (32 + 3 - 34) is 5, padded to three digits.
    QTest::newRow("blank first") << u" "_s << u"005"_s;
    // "~" is 126, the highest printable code; at position 20 it gives 5 * (126 + 60 - 34) = 760,
    // still three digits.
    QTest::newRow("20 characters") << u"~~~~~~~~~~~~~~~~~~~~"_s
                                   << u"475490505520535550565580595610625640655670685700715730745760"_s;
    // The code is 38144, and 5 * (38144 + 3 - 34) = 190565 does not fit 16 bits: less 3 * 65536 it
    // is -6043, as a signed 16-bit number wraps.
    QTest::newRow("outside three digits") << u"销"_s << u"-6043"_s;
}

void TestCodec::encode()
{
    QFETCH(QString, clear);
    QFETCH(QString, encoded);
    QCOMPARE(uf_encode(clear), encoded);
}

void TestCodec::decode_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("clear");
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("null") << QString() << u""_s;
    QTest::newRow("one group") << u"330"_s << u"a"_s;
    QTest::newRow("20 groups") << u"475490505520535550565580595610625640655670685700715730745760"_s
                               << u"~~~~~~~~~~~~~~~~~~~~"_s;
    QTest::newRow("password") << u"420345120"_s << u"sa1"_s;
    // Not a multiple of 5: 334 / 5 = 66.8, and 66.8 + 34 - 3 = 97.8 gives 97.
    QTest::newRow("group truncated") << u"334"_s << u"a"_s;
    // 339 / 5 + 34 - 3 = 98.8 gives 98, "b"; rounding would give "c".
    QTest::newRow("truncated, never rounded") << u"339"_s << u"b"_s;
    // Seven characters are two whole groups: the first three, then the last
    // three; the character after the first group is skipped.
    QTest::newRow("one character over") << u"3309345"_s << u"aa"_s;
    // The groups are 330 and the last three characters, 345; the 99 between them is skipped.
    QTest::newRow("two characters over") << u"33099345"_s << u"aa"_s;
    QTest::newRow("shorter than a group") << u"33"_s << u""_s;
}

void TestCodec::decode()
{
    QFETCH(QString, encoded);
    QFETCH(QString, clear);
    QCOMPARE(uf_decode(encoded), clear);
}

void TestCodec::printableAsciiFitsEveryPosition()
{
    for (char16_t code = 32; code <= 126; ++code) {
        for (int position = 1; position <= 20; ++position) {
            // The filler puts the tested character at exactly this position, so its group is the
            // last three characters.
            const QString text = QString(position - 1, u'x') + QChar(code);
            const QString group = uf_encode(text).right(3);
            // The digit test catches a negative group such as "-43", which is also three
            // characters long.
            QVERIFY2(group.size() == 3 && group.front().isDigit(), qPrintable(text));
            QCOMPARE(uf_decode(uf_encode(text)), text);
        }
    }
}

void TestCodec::faithful_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("faithful");
    QTest::newRow("empty") << u""_s << true;
    QTest::newRow("20 printable") << u"P@ss word!{}~;'\"\\=12"_s << true;
    QTest::newRow("21 characters") << QString(21, u'a') << false;
    QTest::newRow("Chinese") << u"密码"_s << false;
    // Code 9 at position 1 gives 5 * (9 + 3 - 34) = -110, which is not three digits.
    QTest::newRow("tab at the start") << u"\tx"_s << false;
    // Code 233 at position 20 gives 5 * (233 + 60 - 34) = 1295, one digit too many.
    QTest::newRow("accent late") << QString(19, u'a') + u"é"_s << false;
    // Its group fits, but decoding drops a code of 0.
    QTest::newRow("NUL late") << QString(12, u'a') + QChar(0) << false;
}

void TestCodec::faithful()
{
    QFETCH(QString, text);
    QFETCH(bool, faithful);
    QCOMPARE(tethra::encodesFaithfully(text), faithful);
    // A refused text must either come back changed or be over the limit of 20: the 21 letters
    // would survive the round trip and are refused for their length alone.
    if (faithful)
        QCOMPARE(uf_decode(uf_encode(text)), text);
    else
        QVERIFY(uf_decode(uf_encode(text)) != text || text.size() > 20);
}

QTEST_APPLESS_MAIN(TestCodec)
#include "tst_codec.moc"
