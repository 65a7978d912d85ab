/*
 * Checks the text functions that work on GBK bytes, four-byte GB18030 forms included: trimming,
 * telling encodings apart, converting to and from Unicode, and the search match with its pinyin,
 * width, case and traditional forms. Each test has a data function whose rows Qt feeds to it one
 * at a time. Expected byte strings are written as hex escapes where the exact bytes matter.
 */
#include "Text.h"

#include <QtTest>

#include <tuple>

class TestText : public QObject
{
    Q_OBJECT

private slots:
    void trimming_data();
    void trimming();
    void encodings_data();
    void encodings();
    void roundTrip_data();
    void roundTrip();
    void matching_data();
    void matching();
};

void TestText::trimming_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("nothing to trim") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("both ends") << QByteArray("  a b \t") << QByteArray("a b");
    QTest::newRow("only blanks") << QByteArray(" \t\r\n ") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("line breaks") << QByteArray("\r\nx\r\n") << QByteArray("x");
    // GBK "山药": the bytes of a double-byte character are never taken for blanks.
    QTest::newRow("gbk") << QByteArray(" \xc9\xbd\xd2\xa9 ") << QByteArray("\xc9\xbd\xd2\xa9");
    QTest::newRow("ideographic spaces") << QByteArray("\xa1\xa1 x\xa1\xa1") << QByteArray("x");
    // Blanks go from the ends only. The literal is split so that "b" is not read as part of the
    // hex escape.
    QTest::newRow("ideographic space inside") << QByteArray("a\xa1\xa1" "b") << QByteArray("a\xa1\xa1" "b");
    // "啊" is B0 A1: its trail byte followed by A1 is no ideographic space.
    QTest::newRow("a1 after a character") << QByteArray("\xb0\xa1\xa1\xa1") << QByteArray("\xb0\xa1");
    // In a four-byte form the second and fourth bytes are ASCII digits, here 32 and 36, so
    // trimming must not judge the last byte apart from the character it ends.
    QTest::newRow("four-byte character kept") << QByteArray(" \x95\x32\x82\x36 ") << QByteArray("\x95\x32\x82\x36");
}

void TestText::trimming()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    const std::string_view result = text::trimmed(std::string_view(input.data(), input.size()));
    QCOMPARE(QByteArray(result.data(), result.size()), expected);
}

// The two validity checks are independent and may both say yes. "山药" is E5 B1 B1 E8 8D AF in
// UTF-8, which also splits into the well-formed GBK pairs E5 B1, B1 E8 and 8D AF.
void TestText::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("gbk");

    QTest::newRow("ascii") << QByteArray("plain, text") << true << true;
    // Much UTF-8 is also well-formed GBK, which is why UTF-8 is tried first.
    QTest::newRow("utf-8 chinese") << QByteArray("山药") << true << true;
    QTest::newRow("gbk chinese") << QByteArray("\xd6\xd0\xce\xc4") << false << true;
    QTest::newRow("gb18030 four bytes") << QByteArray("\x95\x32\x82\x36") << false << true;
    QTest::newRow("cut gbk") << QByteArray("\xc9\xbd\xd2") << false << false;
    QTest::newRow("bad trail byte") << QByteArray("\xc9\x7f") << false << false;
    QTest::newRow("0xff") << QByteArray("a\xff") << false << false;
    // This form stands for U+FFFF. The last byte of a four-byte form ends at 39, so the next form
    // carries into the third byte and becomes 84 31 A5 30, which the following row expects to be
    // refused.
    QTest::newRow("last four-byte BMP form") << QByteArray("\x84\x31\xa4\x39") << false << true;
    QTest::newRow("past the BMP forms") << QByteArray("\x84\x31\xa5\x30") << false << false;
    QTest::newRow("first supplementary form") << QByteArray("\x90\x30\x81\x30") << false << true;
    QTest::newRow("last supplementary form") << QByteArray("\xe3\x32\x9a\x35") << false << true;
    // Each byte is within its permitted range, but the form lies beyond E3 32 9A 35, which is
    // U+10FFFF, so a check of byte ranges alone would wrongly accept it.
    QTest::newRow("no such form") << QByteArray("\xfe\x39\xfe\x39") << false << false;
}

void TestText::encodings()
{
    QFETCH(QByteArray, bytes);
    const std::string_view view(bytes.data(), bytes.size());
    QTEST(text::isValidUtf8(view), "utf8");
    QTEST(text::isValidGbk(view), "gbk");
}

void TestText::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");

    QTest::newRow("chinese") << QString("山药小米粥") << 10;
    // Three Chinese characters take 6 bytes and "C 12mg" another 6. The row with U+20000 needs a
    // four-byte form, and the one with U+FEFF takes 4 bytes plus 1 for the letter.
    QTest::newRow("mixed") << QString("维生素C 12mg") << 12;
    QTest::newRow("outside gbk") << QString::fromUcs4(U"\U00020000") << 4;
    QTest::newRow("euro sign") << QString("€") << 2;
    QTest::newRow("leading U+FEFF") << QString(QChar(0xFEFF)) + "x" << 5;
}

void TestText::roundTrip()
{
    QFETCH(QString, text);
    // The local variable text does not hide the namespace, since a name before :: is looked up
    // among namespaces and types only.
    const text::Bytes gbk = text::fromQString(text);
    QTEST(int(text::byteLength(gbk)), "bytes");
    QCOMPARE(text::toQString(gbk), text);
    QCOMPARE(text::gbkToUtf8(gbk), text.toStdString());
    QCOMPARE(text::utf8ToGbk(text.toStdString()), gbk);
}

void TestText::matching_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hit");

    // Latin letters may match pinyin by whole syllables or initials, mixed freely: "bhjuhua" is b,
    // h, ju, hua. A match has to start at a character, so "ohe" fails inside "bohe". The row with
    // "『" guards against matching raw bytes: it is A1 BA in GBK, and 薄荷 is B1 A1 BA C9, which
    // holds those two bytes across the border of its characters.
    const QList<std::tuple<const char*, const char*, const char*, bool>> rows = {
        {"characters", "山药", "山药小米粥", true},
        {"letter case", "vit", "Vitamin C", true},
        {"full-width query", "ＶＩＴ", "Vitamin", true},
        {"full-width text", "vita", "ＶＩＴＡＭＩＮ", true},
        {"traditional query", "湯", "冬瓜汤", true},
        {"traditional words", "雞蛋", "鸡蛋羹", true},
        {"traditional text", "鸡蛋", "雞蛋羹", true},
        {"pinyin", "bohe", "薄荷", true},
        {"pinyin with a space", "bo he", "薄荷茶", true},
        {"pinyin in capitals", "BOHE", "薄荷", true},
        {"initials", "bhjhy", "薄荷菊花饮", true},
        {"initials and syllables", "bhjuhua", "薄荷菊花饮", true},
        {"polyphone, one reading", "changshou", "长寿面", true},
        {"polyphone, the other", "zhangshou", "长寿面", true},
        {"polyphone of 薄", "baohe", "薄荷", true},
        {"ü typed v", "lvdou", "绿豆汤", true},
        {"ü typed u", "ludou", "绿豆汤", true},
        {"characters and letters", "绿dou", "绿豆汤", true},
        {"pinyin of a traditional text", "jidan", "雞蛋", true},
        {"letters against letters in the text", "wssc", "维生素C", true},
        {"digits", "b12", "维生素B12", true},
        {"spaces in the text", "vitaminc", "Vitamin C", true},
        {"longer than the text", "shanyaozhou", "山药", false},
        {"across a character's bytes", "『", "薄荷", false},
        {"no reading has this prefix", "bx", "薄荷", false},
        {"starting inside a syllable", "ohe", "薄荷", false},
        {"a syllable run spanning two readings wrongly", "baoe", "薄荷", false},
        {"another character", "汤", "冬瓜粥", false},
        {"empty text", "bo", "", false},
    };
    for (const auto& [name, query, text, hit] : rows)
        QTest::newRow(name) << QString::fromUtf8(query) << QString::fromUtf8(text) << hit;
}

void TestText::matching()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(bool, hit);
    QCOMPARE(text::matchText(text::fromQString(query), text::fromQString(text), true, true), hit);
}

QTEST_GUILESS_MAIN(TestText)
#include "TestText.moc"
