/*
 * Puts yes-or-no gates before steps that could lose edits or send the wrong set. FormSource tells
 * whether there are unsaved edits and where the set was read, FieldFeedback tells which fields are
 * unfit, and WindowDialogs asks the operator. If there is nothing to ask about, the answer is true
 * without a dialog. The gates change no field values themselves; saving is left to the caller's
 * function.
 */
#include "FormQuestions.h"

#include "FieldFeedback.h"
#include "FormSource.h"
#include "Resource.h"
#include "ShownName.h"
#include "WindowDialogs.h"

#include <QFileInfo>
#include <QStringList>
#include <QWidget>

// Keeps a reference to the pointer itself and reads it at each question, so a replaced dialogs
// object takes effect at once. The pointer variable must outlive this object.
FormQuestions::FormQuestions(WindowDialogs*& dialogs, FormSource& source,
                             const FieldFeedback& feedback)
    : m_dialogs(dialogs), m_source(source), m_feedback(feedback)
{
}

// Only Read and NamedFile use the name; the other questions leave it out.
bool FormQuestions::settleEdits(Replacing what, const std::function<bool()>& save,
                                const QString& name) const
{
    if (!m_source.unsaved())
        return true;
    QString question;
    switch (what) {
    case Replacing::Defaults:
        question = tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                      "before the default values replace them?");
        break;
    case Replacing::Read:
        question = tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                      "before the set read from %1 replaces them?")
                       .arg(ShownName::of(name));
        break;
    case Replacing::ChosenFile:
        question = tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                      "before a parameter file replaces them?");
        break;
    case Replacing::NamedFile:
        // Only the file name is shown: "/data/a.NUI" is asked about as "a.NUI".
        question = tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                      "before %1 replaces them?")
                       .arg(ShownName::of(QFileInfo(name).fileName()));
        break;
    case Replacing::WindowClosing:
        question = tr("The form holds edits that were neither sent nor saved.\n\nSave them "
                      "before the program closes?");
        break;
    }
    switch (m_dialogs->askAboutEdits(Resource::Title, question)) {
    case WindowDialogs::EditsChoice::Save:
        // A save that fails or is called off answers false, which stops the step and keeps the
        // edits in the form.
        return save();
    case WindowDialogs::EditsChoice::Discard:
        return true;
    case WindowDialogs::EditsChoice::Cancel:
        break;
    }
    return false;
}

// Up to two questions come in turn, and a no to either stops the sending. Agreeing to send unfit
// values does not answer for the set's origin, which is still checked.
bool FormQuestions::sendAllowed(const QString& to, const QString& device) const
{
    // What the device cannot take as the form shows it goes out only on purpose.
    if (const auto problems = m_feedback.problems(); !problems.isEmpty()) {
        QStringList lines;
        for (const auto& problem : problems)
            lines << problem.second;
        if (!m_dialogs->ask(Resource::CaptionNuv,
                            tr("The NUV cannot take the parameter set as the form shows it:"
                               "\n\n%1\n\nSend it anyway?")
                                .arg(lines.join(u'\n')))) {
            // The problems come in the form's order, so this is the first unfit field, ready to be
            // corrected.
            problems.first().first->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // Another station's set, or a set read from another device, reaches this one only on
    // purpose.
    if (!m_source.sendNeedsConfirmation(to, device))
        return true;
    // Loading a file clears the origin, while saving or sending keeps it. A set read from one
    // station and sent to another is therefore asked about again at the next such send.
    const FormSource::Origin from = m_source.readFrom();
    const auto named = [](const QString& name, const QString& path) {
        // A port without a station name has the same text twice and is shown once: "ttyUSB0", but
        // "North (ttyUSB0)" for a named station.
        return name == path
                   ? ShownName::of(name)
                   : QStringLiteral("%1 (%2)").arg(ShownName::of(name), ShownName::of(path));
    };
    return m_dialogs->ask(Resource::CaptionNuv,
                          tr("The parameter set in the form was read from %1.\n\nSend it to %2?")
                              .arg(named(from.name, from.device), named(to, device)));
}
