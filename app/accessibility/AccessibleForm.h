#pragma once

class QString;
class QWidget;

// Gives the controls of a form what assistive technology needs beyond the form itself:
// group boxes named by their own titles (Qt would name a box inside another by the outer
// title), buttons and labelled fields named by their captions without padding blanks, and
// every hint as the description of its control. Run once the texts are set.
class AccessibleForm
{
public:
    static void complete(QWidget& form);

    // A caption as a name: no padding blanks, no mnemonic marks.
    static QString nameOf(const QString& caption);
};
