#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

class FieldFeedback;
class FormSource;
class WindowDialogs;

// The questions that guard what the operator wrote and where it goes: edits neither sent
// nor saved before something replaces them or the window closes, a set the device cannot
// take as the form shows it, and a set read from another station or device before it is
// sent elsewhere. Each answers whether to go on.
class FormQuestions
{
    Q_DECLARE_TR_FUNCTIONS(FormQuestions)

public:
    // dialogs: the window's current dialogs (a test may replace them).
    FormQuestions(WindowDialogs*& dialogs, FormSource& source, const FieldFeedback& feedback);

    // What is about to replace the fields.
    enum class Replacing
    {
        Defaults,
        Read,          // name: the station or port read from
        ChosenFile,    // asked before the file dialog
        NamedFile,     // name: the file's path (a drop, the command line)
        WindowClosing, // nothing replaces them: they would be gone
    };
    // With edits neither sent nor saved: save them first (through save, which says whether
    // they are now in a file), throw them away, or not go on. True: go on.
    bool settleEdits(Replacing what, const std::function<bool()>& save,
                     const QString& name = {}) const;

    // Before the form's set goes to `to`, now the device `device`: asks when the device
    // cannot take it as it stands (and then shows the first such field) and when it was read
    // from another station or device. True: send.
    bool sendAllowed(const QString& to, const QString& device) const;

private:
    WindowDialogs*& m_dialogs;
    FormSource& m_source;
    const FieldFeedback& m_feedback;
};
