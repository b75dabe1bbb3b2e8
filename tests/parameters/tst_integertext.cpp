/*
 * Pins down how IntegerText turns free text into a 32-bit number and a number back into text.
 * toInt reports no errors: it skips leading spaces, reads as many digits as it can and returns
 * what it has, or 0. Fixed rows spell out the edge cases, and seeded random runs then check that
 * different spellings of one bit pattern agree and that arbitrary text is handled repeatably.
 */
#include "IntegerText.h"

#include <QRandomGenerator>
#include <QTest>
#include <limits>

class TestIntegerText : public QObject
{
    Q_OBJECT
private slots:
    void toInt_data();
    void toInt();
    void matchesRenderingsOfRandomNumbers();
    void arbitraryTextNeverFails();
    void fromInt_data();
    void fromInt();
};

// Two rules explain most rows. A leading minus takes effect only if the number runs to the end of
// the text, and the value is gathered as 32 unsigned bits that are then read as signed.
void TestIntegerText::toInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");
    const qint32 min = std::numeric_limits<qint32>::min();

    QTest::newRow("empty") << "" << 0;
    QTest::newRow("spaces only") << "   " << 0;
    QTest::newRow("plain") << "600" << 600;
    QTest::newRow("negative") << "-82000" << -82000;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("leading spaces") << "  42" << 42;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("lone zero") << "0" << 0;
    QTest::newRow("stops at letter") << "12abc" << 12;
    // The x stops the reading, so the minus is forgotten and 5 remains.
    QTest::newRow("sign dropped when stopped") << "-5x" << 5;
    QTest::newRow("trailing space drops sign") << "-82000 " << 82000;
    QTest::newRow("trailing space") << "7 " << 7;
    QTest::newRow("letters only") << "abc" << 0;
    // Spaces are skipped before the sign but not after it, so no digit is ever reached.
    QTest::newRow("space after sign") << "- 5" << 0;
    QTest::newRow("hex after sign not accepted") << "-$10" << 0;
    QTest::newRow("dollar hex") << "$10" << 16;
    QTest::newRow("x hex") << "x1F" << 31;
    QTest::newRow("X hex lower digits") << "Xff" << 255;
    QTest::newRow("0x hex") << "0x7fffffff" << 0x7fffffff;
    QTest::newRow("0X hex") << "0XA" << 10;
    QTest::newRow("hex without digits") << "$" << 0;
    QTest::newRow("hex stops at non-digit") << "$1G" << 1;
    QTest::newRow("eight hex digits give the pattern") << "$FFFFFFFF" << -1;
    QTest::newRow("hex pattern of min") << "$80000000" << min;
    // A "-" after the digits is a stop like any other character; only the leading sign counts.
    QTest::newRow("trailing minus stops") << "82000-" << 82000;
    QTest::newRow("trailing minus on short number") << "5-" << 5;
    QTest::newRow("trailing minus on hex") << "$10-" << 16;
    QTest::newRow("trailing minus drops leading minus") << "-5-" << 5;
    QTest::newRow("trailing minus after plus") << "+5-" << 5;
    QTest::newRow("minus after space") << "5 -" << 5;
    QTest::newRow("minus then more is a stop") << "5-1" << 5;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("double minus") << "--5" << 0;
    QTest::newRow("0x without digits") << "0x" << 0;
    // The magnitude 2147483648 exceeds the signed maximum but fits in 32 unsigned bits, so
    // negating it gives the minimum.
    QTest::newRow("int min") << "-2147483648" << min;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    // 4294967295 is 2^32 - 1, the pattern FFFFFFFF, which reads as -1 when signed.
    QTest::newRow("decimal wraps like hex") << "4294967295" << -1;
    QTest::newRow("just past int max wraps") << "2147483648" << min;
    // Over-long numbers stop before the digit that no longer fits 32 bits.
    QTest::newRow("decimal overflow") << "99999999999" << 999999999;
    // The final 6 would make 2^32, one more than fits. Reading stops at 429496729, and as with any
    // stop the minus is lost.
    QTest::newRow("decimal overflow keeps no sign") << "-4294967296" << 429496729;
    QTest::newRow("hex overflow") << "$123456789" << 0x12345678;
    // The limit concerns the value and not the number of characters, so leading zeros may go on at
    // length.
    QTest::newRow("long run of zeros") << "000000000000000000001" << 1;
    // Only ASCII digits count; digits from other scripts act as a stop.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0663") << 0;
    QTest::newRow("fullwidth digit stops") << QString::fromUtf8("1\uff12") << 1;
    QTest::newRow("tab is not skipped") << "\t5" << 0;
}

void TestIntegerText::toInt()
{
    QFETCH(QString, text);
    QFETCH(qint32, expected);
    QCOMPARE(IntegerText::toInt(text), expected);
}

void TestIntegerText::matchesRenderingsOfRandomNumbers()
{
    QRandomGenerator rng(20100201);
    for (int n = 0; n < 20000; ++n) {
        const quint32 bits = rng.generate();
        const auto value = static_cast<qint32>(bits);
        const QString spaces(rng.bounded(3), u' ');
        // One bit pattern in five spellings. For FFFEBFB0 these include -82000, 4294885296 and
        // $FFFEBFB0, and each must convert to -82000.
        const QString renderings[] = {
            QString::number(value),
            QString::number(bits), // unsigned decimal wraps to the same pattern
            u'$' + QString::number(bits, 16).toUpper(),
            QStringLiteral("0x") + QString::number(bits, 16),
            u'X' + QString::number(bits, 16),
        };
        for (const QString& text : renderings)
            QCOMPARE(IntegerText::toInt(spaces + text), value);
        // A trailing "-" stops the conversion and leaves the magnitude as it was read.
        const qint64 magnitude = value < 0 ? -qint64(value) : qint64(value);
        // The magnitude is held in 64 bits because negating the 32-bit minimum would overflow. The
        // cast through quint32 mirrors the wrap in toInt: 2147483648 followed by a minus comes
        // back as the minimum.
        QCOMPARE(IntegerText::toInt(spaces + QString::number(magnitude) + u'-'),
                 static_cast<qint32>(static_cast<quint32>(magnitude)));
    }
}

void TestIntegerText::arbitraryTextNeverFails()
{
    // Under the sanitizers this catches any overflow or out-of-range access.
    QRandomGenerator rng(51);
    // Indexing picks single UTF-16 units, and the last character takes two of them, so the texts
    // can also contain lone surrogates.
    const QString alphabet = QStringLiteral("0123456789abcdefABCDEFxX$+- \t9\u00e4\U0001F600");
    for (int n = 0; n < 20000; ++n) {
        QString text;
        const int len = rng.bounded(25);
        for (int i = 0; i < len; ++i)
            text += alphabet[rng.bounded(alphabet.size())];
        const qint32 once = IntegerText::toInt(text);
        // Random text has no independently known result here, so the check is that a second call
        // returns the same value.
        QCOMPARE(IntegerText::toInt(text), once);
    }
}

// The column is 64 bits wide, so signed 32-bit values and unsigned ones such as 65535 pass through
// the same rows.
void TestIntegerText::fromInt_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("positive") << qint64(65535) << "65535";
    QTest::newRow("negative") << qint64(-82000) << "-82000";
    QTest::newRow("int min") << qint64(std::numeric_limits<qint32>::min()) << "-2147483648";
}

void TestIntegerText::fromInt()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(IntegerText::fromInt(value), expected);
}

QTEST_GUILESS_MAIN(TestIntegerText)
#include "tst_integertext.moc"
