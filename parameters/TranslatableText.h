#pragma once

#include <QCoreApplication>
#include <QString>
#include <utility>

// A user-visible text kept as its English source and translated each time it is used, so the
// catalogue loaded at start applies to texts defined before it (a QString made during static
// initialisation could not be translated). Define one with QT_TRANSLATE_NOOP so lupdate
// finds it:
//     inline constexpr TranslatableText Title{"Resource", QT_TRANSLATE_NOOP("Resource", "...")};
class TranslatableText
{
public:
    constexpr TranslatableText(const char* context, const char* source)
        : m_context(context), m_source(source)
    {
    }

    QString toString() const { return QCoreApplication::translate(m_context, m_source); }
    operator QString() const { return toString(); }

    template <typename... Args> QString arg(Args&&... args) const
    {
        return toString().arg(std::forward<Args>(args)...);
    }

    // The English text, whatever the catalogue.
    QString source() const { return QString::fromUtf8(m_source); }

private:
    const char* m_context;
    const char* m_source;
};
