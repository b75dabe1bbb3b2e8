/*
 * Checks the conversion between a 51-byte parameter block and the form's editable fields in both
 * directions, plus the table that describes those fields. FormToParameterSet turns texts, check
 * states and item indexes into bytes, and ParameterSetToForm turns bytes back into them. Two rules
 * run through the cases: collecting writes into an existing block and leaves twelve reserved
 * positions alone, and a number too large for its field is cut to the field's width instead of
 * being refused. Tests that walk ParameterFieldTable pick up a new entry by themselves, but a
 * position it takes over must also leave reservedPositions.
 */
#include "FormBinding.h"
#include "ParameterFieldTable.h"
#include "TestBytes.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Two hex digits make one byte, so a full block needs exactly 102 digits. QByteArray::fromHex
// skips characters that are not hex digits, so a typo shortens the result; the size check
// therefore comes before the copy into the fixed-size array.
ParameterSet fromHex(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    ParameterSet set{};
    Q_ASSERT(raw.size() == qsizetype(set.size()));
    std::copy(raw.begin(), raw.end(), set.begin());
    return set;
}

// The text of the field a case names by its widget.
QString& textField(ParameterFields& f, const QString& widget)
{
    // The result refers into f, so assigning to it edits the field itself.
    return f[widget].text;
}

// Positions that belong to no table entry and that collecting must leave as they were. Keep them
// ascending: tableDescribesEachByteOnce compares this list, order included, with the one the table
// reports.
constexpr std::size_t reservedPositions[] = {0, 1, 2, 3, 6, 15, 16, 17, 19, 43, 44, 50};

bool isReserved(std::size_t pos)
{
    return std::find(std::begin(reservedPositions), std::end(reservedPositions), pos) !=
           std::end(reservedPositions);
}

// The upper bound of bounded() is exclusive, so each byte falls in 0 to 255. Callers seed the
// generator with a constant, which makes a failing block come up again on the next run.
ParameterSet randomSet(QRandomGenerator& rng)
{
    ParameterSet set;
    for (auto& b : set)
        b = static_cast<std::uint8_t>(rng.bounded(256));
    return set;
}

} // namespace

// Qt Test runs the private slots as test functions and pairs a slot with its rows by name: the
// rows for X come from X_data. Renaming one of a pair without the other cuts the test off from its
// data.
class TestFormBinding : public QObject
{
    Q_OBJECT
private slots:
    void collectsFieldText_data();
    void collectsFieldText();
    void showsStoredValues_data();
    void showsStoredValues();
    void showsZeroBlock();
    void flagOtherThanOneReadsOffAndIsRewrittenAsZero();
    void unknownOutputFormatShowsNoneAndCollectsAs255();
    void defaultsGiveTheFactoryBytes();
    void roundTripKeepsEveryByte();
    void collectingNeverTouchesReservedPositions();
    void everyFieldRoundTripsThroughFormAndName_data();
    void everyFieldRoundTripsThroughFormAndName();
    void tableDescribesEachByteOnce();
};

// Each row types one text into one field and names the bytes it must produce at a position. The
// length of the expected bytes also sets how many are compared, so it should equal the field's
// width: 4 for offsets, 2 for K values, 1 for the rest.
void TestFormBinding::collectsFieldText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("expected");

    // 82000 is 0x00014050, and its two's complement is FFFEBFB0, stored with the high byte first.
    QTest::newRow("offset -82000") << "OffsetX_Edit"
                                   << "-82000" << 11 << QByteArray::fromHex("FFFEBFB0");
    QTest::newRow("K8 600") << "K8_Edit"
                            << "600" << 36 << QByteArray::fromHex("0258");
    // 70000 is 0x11170; dropping everything above 16 bits leaves 0x1170, which would read back as
    // 4464.
    QTest::newRow("K limit 70000 keeps low 16 bits")
        << "K0_Edit"
        << "70000" << 20 << QByteArray::fromHex("1170");
    // A one-byte field keeps the remainder: 300 - 256 = 44, or 0x2C.
    QTest::newRow("correction 300 modulo 256") << "KorrekturX_Edit"
                                               << "300" << 10 << QByteArray::fromHex("2C");
    QTest::newRow("offset 12abc") << "OffsetY_Edit"
                                  << "12abc" << 39 << QByteArray::fromHex("0000000C");
    // The space stops the conversion before the end of the text, and a stopped number loses its
    // leading minus, so this stores +82000 and not -82000.
    QTest::newRow("offset with trailing space")
        << "OffsetZ_Edit"
        << "-82000 " << 46 << QByteArray::fromHex("00014050");
    QTest::newRow("offset with trailing minus")
        << "OffsetX_Edit"
        << "82000-" << 11 << QByteArray::fromHex("00014050");
    // The trailing minus is a stop like the space above, so the leading one is dropped here too.
    QTest::newRow("offset with both minus signs")
        << "OffsetY_Edit"
        << "-82000-" << 39 << QByteArray::fromHex("00014050");
    QTest::newRow("offset hex with trailing minus")
        << "OffsetZ_Edit"
        << "$10-" << 46 << QByteArray::fromHex("00000010");
    QTest::newRow("alarm with trailing minus") << "Alarm_Edit"
                                               << "5-" << 4 << QByteArray::fromHex("05");
    QTest::newRow("K with trailing minus") << "K2_Edit"
                                           << "25-" << 24 << QByteArray::fromHex("0019");
    QTest::newRow("offset $10") << "OffsetX_Edit"
                                << "$10" << 11 << QByteArray::fromHex("00000010");
    QTest::newRow("K 9999") << "K3_Edit"
                            << "9999" << 26 << QByteArray::fromHex("270F");
    QTest::newRow("empty K") << "K5_Edit"
                             << "" << 30 << QByteArray::fromHex("0000");
    // Eight hex digits fill all 32 bits, so the text gives the same bytes as -1.
    QTest::newRow("offset $FFFFFFFF") << "OffsetX_Edit"
                                      << "$FFFFFFFF" << 11 << QByteArray::fromHex("FFFFFFFF");
    // -1 is all one bits in 32 bits, and the low byte kept for the alarm is FF.
    QTest::newRow("negative alarm wraps") << "Alarm_Edit"
                                          << "-1" << 4 << QByteArray::fromHex("FF");
    QTest::newRow("interval 120") << "data_interval_Edit"
                                  << "120" << 18 << QByteArray::fromHex("78");
}

void TestFormBinding::collectsFieldText()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QByteArray, expected);

    ParameterFields fields;
    SetDefaultFields(fields);
    textField(fields, field) = text;
    ParameterSet set{};
    // The other fields hold their defaults, so only the named field differs from a normal form.
    // The block starts at zero, and just the slice that belongs to the field is compared.
    FormToParameterSet(fields, set);
    QCOMPARE(toBytes(set).mid(position, expected.size()), expected);
}

// The opposite direction: bytes placed at a position must appear as the given text. Four-byte
// fields are read as signed, while two-byte and one-byte fields are unsigned.
void TestFormBinding::showsStoredValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("offset -82000")
        << "OffsetZ_Edit" << 46 << QByteArray::fromHex("FFFEBFB0") << "-82000";
    QTest::newRow("offset int min")
        << "OffsetY_Edit" << 39 << QByteArray::fromHex("80000000") << "-2147483648";
    // High byte first: 0x11 * 256 + 0x70 = 4352 + 112 = 4464.
    QTest::newRow("K 11 70 reads 4464") << "K2_Edit" << 24 << QByteArray::fromHex("1170") << "4464";
    QTest::newRow("K FFFF unsigned") << "K7_Edit" << 34 << QByteArray::fromHex("FFFF") << "65535";
    QTest::newRow("byte unsigned") << "KorrekturZ_Edit" << 45 << QByteArray::fromHex("FF") << "255";
    // 0xC8 is 200. Showing a block applies no range limits, so a stored value reaches the form
    // unchanged.
    QTest::newRow("alarm beyond limits shown as is")
        << "Alarm_Edit" << 4 << QByteArray::fromHex("C8") << "200";
}

void TestFormBinding::showsStoredValues()
{
    QFETCH(QString, field);
    QFETCH(int, position);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);

    ParameterSet set{};
    std::copy(stored.begin(), stored.end(), set.begin() + position);
    ParameterFields fields;
    ParameterSetToForm(set, fields);
    QCOMPARE(textField(fields, field), shown);
}

void TestFormBinding::showsZeroBlock()
{
    ParameterFields fields;
    // The defaults include nonzero numbers and two flags that are on, so the zeros and cleared
    // flags checked below must have been written by ParameterSetToForm and cannot be leftovers.
    SetDefaultFields(fields);
    ParameterSetToForm(ParameterSet{}, fields);

    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        const ParameterFields::Value& value = fields[field];
        switch (field.kind) {
        case ParameterFieldEntry::Kind::Number:
            QCOMPARE(value.text, QStringLiteral("0"));
            break;
        case ParameterFieldEntry::Kind::Flag:
            QVERIFY(!value.checked);
            break;
        case ParameterFieldEntry::Kind::Choice:
            QCOMPARE(value.item, 0);
            break;
        }
    }
}

// Only the value 1 counts as on. The form keeps a plain on/off state, so a stored 2 or FF cannot
// survive: it shows as off and is collected as 0. Showing and collecting a block is thus not
// lossless for such bytes.
void TestFormBinding::flagOtherThanOneReadsOffAndIsRewrittenAsZero()
{
    ParameterSet set{};
    set[5] = 2;
    set[7] = 1;
    set[9] = 0xFF;
    ParameterFields fields;
    ParameterSetToForm(set, fields);
    QVERIFY(!fields[u"digin_CheckBox"].checked);
    QVERIFY(fields[u"display_light_CheckBox"].checked);
    QVERIFY(!fields[u"print_date_time_CheckBox"].checked);

    FormToParameterSet(fields, set);
    QCOMPARE(set[5], 0);
    QCOMPARE(set[7], 1);
    QCOMPARE(set[9], 0);
}

// An index outside the known items becomes -1, meaning no selection. Collecting narrows -1 to one
// byte, giving 255, so the stored 7 is not preserved.
void TestFormBinding::unknownOutputFormatShowsNoneAndCollectsAs255()
{
    ParameterSet set{};
    set[8] = 7;
    ParameterFields fields;
    ParameterSetToForm(set, fields);
    QCOMPARE(fields[u"rs232_mode_ComboBox"].item, -1);
    FormToParameterSet(fields, set);
    QCOMPARE(set[8], 255);
}

void TestFormBinding::defaultsGiveTheFactoryBytes()
{
    // Some values to read it by: position 4 holds the alarm, 4; positions 11 to 14 hold FFFEBFB0,
    // which is -82000; positions 20 and 21 hold 000A, which is 10; positions 36 and 37 hold 0258,
    // which is 600.
    const ParameterSet expected = fromHex("00000000040000010001"
                                          "64FFFEBFB00000000A00"
                                          "000A000F00190032005A"
                                          "009800E10172025864FF"
                                          "FEBFB0000064FFFEBFB0"
                                          "00");
    ParameterSet set{};
    ParameterFields fields;
    SetDefaultFields(fields);
    FormToParameterSet(fields, set);
    QCOMPARE(toBytes(set), toBytes(expected));

    // The same over a block whose reserved positions hold device data.
    ParameterSet dirty;
    dirty.fill(0xAA);
    FormToParameterSet(fields, dirty);
    for (std::size_t pos = 0; pos < dirty.size(); ++pos)
        QCOMPARE(dirty[pos], isReserved(pos) ? 0xAA : expected[pos]);
}

void TestFormBinding::roundTripKeepsEveryByte()
{
    QRandomGenerator rng(4464);
    for (int n = 0; n < 5000; ++n) {
        ParameterSet original = randomSet(rng);
        // Bytes that the form cannot represent would be rewritten, so the choice is held to 0 to 3
        // and the flags to 0 or 1. Numbers need no such limit, since any bit pattern has a text
        // that converts back to it.
        original[8] = static_cast<std::uint8_t>(rng.bounded(4));
        for (std::size_t flag : {5, 7, 9})
            original[flag] = static_cast<std::uint8_t>(rng.bounded(2));

        ParameterFields fields;
        ParameterSetToForm(original, fields);
        // Starting from a copy proves that nothing gets altered, but a field that was never
        // written would also pass. The fresh block below closes that gap.
        ParameterSet collected = original;
        FormToParameterSet(fields, collected);
        QCOMPARE(toBytes(collected), toBytes(original));

        // Also into a fresh block: every non-reserved byte must come from the fields.
        ParameterSet fresh{};
        FormToParameterSet(fields, fresh);
        for (std::size_t pos = 0; pos < fresh.size(); ++pos)
            if (!isReserved(pos))
                QCOMPARE(fresh[pos], original[pos]);
    }
}

// Feeds texts that stop early, wrap or overflow into fields of each width and checks that nothing
// spills over. The alarm at 4, the interval at 18 and the offset at 39 to 42 border on reserved
// positions, so a write one byte too wide would show.
void TestFormBinding::collectingNeverTouchesReservedPositions()
{
    QRandomGenerator rng(1999);
    const QString junk[] = {"", "abc", "-1", "$FFFFFFFF", "99999999999", "70000", " 5-"};
    for (int n = 0; n < 500; ++n) {
        const ParameterSet original = randomSet(rng);
        ParameterFields fields;
        for (const char* widget :
             {"Alarm_Edit", "KorrekturX_Edit", "OffsetY_Edit", "data_interval_Edit", "K4_Edit"})
            fields[QString::fromLatin1(widget)].text = junk[rng.bounded(int(std::size(junk)))];
        // The upper bound is exclusive: this gives -1 to 3, including the no-selection state.
        fields[u"rs232_mode_ComboBox"].item = rng.bounded(-1, 4);
        ParameterSet set = original;
        FormToParameterSet(fields, set);
        for (std::size_t pos : reservedPositions)
            QCOMPARE(set[pos], original[pos]);
    }
}

// Builds the rows from the table, so each entry is tested with samples that suit its kind. Flags
// get just 0 and 1 and choices just their item indexes, because other bytes do not survive the
// form.
void TestFormBinding::everyFieldRoundTripsThroughFormAndName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // the field's own bytes
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        QList<QByteArray> samples;
        switch (field.kind) {
        case ParameterFieldEntry::Kind::Flag:
            samples = {QByteArray::fromHex("00"), QByteArray::fromHex("01")};
            break;
        case ParameterFieldEntry::Kind::Choice:
            for (qsizetype item = 0; item < qsizetype(field.items.size()); ++item)
                samples << QByteArray(1, char(item));
            break;
        case ParameterFieldEntry::Kind::Number:
            // The samples cover zero, a large positive value, all bits set and a pattern with the
            // top bit set. The last has differing bytes in wider fields, 8001 for two and 80010203
            // for four, so a swapped byte order is noticed; the first three read the same either
            // way.
            samples = {QByteArray(qsizetype(field.width), '\0'),
                       QByteArray(qsizetype(field.width), '\x7F'),
                       QByteArray(qsizetype(field.width), '\xFF'),
                       QByteArray::fromHex("8001020304").left(qsizetype(field.width))};
            break;
        }
        for (const QByteArray& bytes : samples)
            QTest::addRow("%s %s", field.name, bytes.toHex().constData())
                << QString::fromLatin1(field.name) << bytes;
    }
}

void TestFormBinding::everyFieldRoundTripsThroughFormAndName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const ParameterFieldEntry* field = ParameterFieldTable::find(name);
    QVERIFY(field);
    // Compares pointers, so the lookup by widget must lead to the very same entry as the lookup by
    // name.
    QCOMPARE(ParameterFieldTable::findWidget(QString::fromLatin1(field->widget)), field);
    const auto at = qsizetype(field->position);

    ParameterSet set{};
    std::copy(bytes.begin(), bytes.end(), set.begin() + at);

    // Shown in the form and collected again, over a block of other bytes.
    ParameterFields fields;
    ParameterSetToForm(set, fields);
    ParameterSet collected;
    collected.fill(0xAA);
    FormToParameterSet(fields, collected);
    QCOMPARE(toBytes(collected).mid(at, bytes.size()), bytes);

    // Printed by nuvctl's name and set again from that text, only the field's bytes changing.
    ParameterSet named;
    named.fill(0xAA);
    // valueText reads the field from set, and setFromText parses that text into named. The AA
    // filling makes a stray write visible: after the field's bytes are cut out, the remaining 51 -
    // width bytes must still be AA.
    QCOMPARE(ParameterFieldTable::setFromText(*field, named,
                                              ParameterFieldTable::valueText(*field, set)),
             ParameterFieldTable::SetResult::Ok);
    QCOMPARE(toBytes(named).mid(at, bytes.size()), bytes);
    QByteArray others = toBytes(named);
    others.remove(at, bytes.size());
    QCOMPARE(others, QByteArray(qsizetype(ParameterSetSize) - bytes.size(), '\xAA'));
}

// Checks the table's own consistency: permitted widths, entries inside the block, items present
// for choices and only there, and no byte claimed twice or forgotten.
void TestFormBinding::tableDescribesEachByteOnce()
{
    std::array<int, ParameterSetSize> uses{};
    QStringList names;
    QStringList widgets;
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        QVERIFY2(field.width == 1 || field.width == 2 || field.width == 4, field.name);
        // Must precede the counting loop: QVERIFY2 leaves the function on failure, which keeps the
        // index into uses within its bounds.
        QVERIFY2(field.position + field.width <= ParameterSetSize, field.name);
        QVERIFY2(field.kind == ParameterFieldEntry::Kind::Number || field.width == 1, field.name);
        QVERIFY2((field.kind == ParameterFieldEntry::Kind::Choice) == !field.items.empty(),
                 field.name);
        for (std::size_t pos = field.position; pos < field.position + field.width; ++pos)
            ++uses[pos];
        names << QString::fromLatin1(field.name);
        widgets << QString::fromLatin1(field.widget);
    }
    // With twelve reserved positions, the entries have to cover the other 39 bytes exactly once. A
    // count of 2 means overlapping entries, and 0 a gap.
    for (std::size_t pos = 0; pos < uses.size(); ++pos)
        QCOMPARE(uses[pos], isReserved(pos) ? 0 : 1);
    // removeDuplicates returns how many strings it removed, so 0 means that the names are unique.
    QCOMPARE(names.removeDuplicates(), 0);
    QCOMPARE(widgets.removeDuplicates(), 0);
    QCOMPARE(ParameterFieldTable::reservedPositions(),
             std::vector<std::size_t>(std::begin(reservedPositions), std::end(reservedPositions)));
}

// Runs without a GUI application object. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFormBinding)
#include "tst_formbinding.moc"
