#include "FieldProblems.h"

#include "FormBinding.h"
#include "IntegerText.h"
#include "ParameterFieldTable.h"

#include <QCoreApplication>
#include <limits>

namespace FieldProblems {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FieldProblems", text);
}

} // namespace

QList<Problem> of(const ParameterFields& fields,
                  const std::function<QString(const ParameterFieldEntry&)>& name)
{
    using Kind = ParameterFieldEntry::Kind;
    QList<Problem> problems;
    for (const ParameterFieldEntry& field : ParameterFieldTable::entries()) {
        const ParameterFields::Value& value = fields[field];
        if (field.kind == Kind::Choice) {
            if (value.item < 0)
                problems.append({&field, tr("%1 has no item of its list chosen (typed text is "
                                            "none); the NUV would get 255, which it does not know")
                                             .arg(name(field))});
            continue;
        }
        if (field.kind != Kind::Number)
            continue;
        // What goes out is what the lenient conversion makes of the text, cut to the field's
        // bytes; it must be the number the field shows, within what the field may hold.
        ParameterSet bytes{};
        // Stored and read back through the table's own functions, so the message gives the value
        // as it comes out of the field's bytes.
        ParameterFieldTable::storeNumber(field, bytes, IntegerText::toInt(value.text));
        const qint64 sent = ParameterFieldTable::storedNumber(field, bytes);
        bool ok = false;
        // Read as 64 bits so that a number too large for the field still counts as a number:
        // 3000000000 in a four-byte field without limits is reported as above 2147483647, not as
        // no number.
        const qint64 shown = value.text.trimmed().toLongLong(&ok);
        // Limits count only when minimum is below maximum; otherwise the width decides, signed for
        // four bytes and from 0 for the others.
        const qint64 low = field.minimum < field.maximum ? field.minimum
                           : field.width == 4            ? std::numeric_limits<qint32>::min()
                                                         : 0;
        const qint64 high = field.minimum < field.maximum ? field.maximum
                            : field.width == 4            ? std::numeric_limits<qint32>::max()
                            : field.width == 2            ? 0xFFFF
                                                          : 0xFF;
        // Tested before the range, because shown is 0 after a failed conversion and could pass for
        // a valid value.
        if (!ok)
            problems.append({&field, tr("%1 holds \"%2\", which is no number; the NUV would get %3")
                                         .arg(name(field), value.text)
                                         .arg(sent)});
        else if (shown < low || shown > high)
            problems.append({&field, tr("%1 holds %2, outside %3 to %4; the NUV would get %5")
                                         .arg(name(field))
                                         .arg(shown)
                                         .arg(low)
                                         .arg(high)
                                         .arg(sent)});
    }
    return problems;
}

QList<Problem> ofSet(const ParameterSet& set)
{
    ParameterFields fields;
    ParameterSetToForm(set, fields);
    return of(fields,
              [](const ParameterFieldEntry& field) { return QString::fromLatin1(field.name); });
}

} // namespace FieldProblems
