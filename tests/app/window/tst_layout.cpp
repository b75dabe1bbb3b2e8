// The window and the About box laid out at several font sizes: every control inside its
// group's frame and below its title, clear of its neighbours, its text whole. The same
// checks run again at a doubled scale factor (a second ctest entry sets QT_SCALE_FACTOR).
#include "About.h"
#include "ComComboBox.h"
#include "LabeledEdit.h"
#include "PictureButton.h"
#include "TestWindow.h"
#include "TextRoom.h"
#include "WidgetLookup.h"
#include "mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace {

QString nameOf(const QWidget* widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    // A labelled edit's caption has no name of its own.
    if (auto* label = qobject_cast<const QLabel*>(widget); label && label->buddy())
        return label->buddy()->objectName() + QStringLiteral(" label");
    return QString::fromLatin1(widget->metaObject()->className());
}

// The part of a group box its controls may use: inside the frame, below the title.
QRect contentsOf(const QGroupBox* box, QRect* title)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    *title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents,
                                        box);
}

// Every fault found among the controls laid out in the containers of a window.
QStringList layoutFaults(QWidget* window)
{
    QStringList faults;
    QList<QWidget*> containers{window};
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        containers << box;
    if (auto* panel = window->findChild<QWidget*>(QStringLiteral("Panel1")))
        containers << panel;
    for (QWidget* container : containers) {
        QRect title;
        const auto* box = qobject_cast<QGroupBox*>(container);
        const QRect room = box ? contentsOf(box, &title) : container->contentsRect();
        QList<QWidget*> controls;
        for (QObject* object : container->children())
            if (auto* widget = qobject_cast<QWidget*>(object);
                widget && widget->isVisible() && !widget->isWindow())
                controls << widget;
        for (int i = 0; i < controls.size(); ++i) {
            QWidget* control = controls[i];
            const QString name = nameOf(control);
            if (!room.contains(control->geometry()))
                faults << QStringLiteral("%1 outside %2").arg(name, nameOf(container));
            if (!title.isEmpty() && control->geometry().intersects(title))
                faults << QStringLiteral("%1 over the title of %2").arg(name, nameOf(container));
            for (int j = i + 1; j < controls.size(); ++j)
                if (control->geometry().intersects(controls[j]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2").arg(name, nameOf(controls[j]));
            QList<QWidget*> parts = control->findChildren<QWidget*>();
            parts << control;
            for (QWidget* part : parts) {
                if (!part->isVisible() || part->isWindow())
                    continue;
                const auto [needed, available] = textRoom(part);
                if (available >= 0 && needed > available)
                    faults << QStringLiteral("%1 text cut (needs %2, has %3)")
                                  .arg(nameOf(part))
                                  .arg(needed)
                                  .arg(available);
            }
        }
    }
    return faults;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private:
    QFont m_savedFont;
    TestWindow m_window;
    std::unique_ptr<TAboutDlg> m_about;

    // Builds and shows the window and the About box at a font size (0: the desktop's).
    void build(int pointSize)
    {
        QFont font = m_savedFont;
        if (pointSize > 0)
            font.setPointSize(pointSize);
        QApplication::setFont(font);
        m_window.open();
        m_about = std::make_unique<TAboutDlg>(m_window.get());
        m_about->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_about.get()));
    }

    template <typename W> W* child(const char* name) { return ::child<W>(*m_window, name); }

private slots:
    void initTestCase() { m_savedFont = QApplication::font(); }
    void cleanup()
    {
        m_about.reset();
        m_window.close();
        QApplication::setFont(m_savedFont);
    }

    void fontSizes_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("desktop font") << 0;
        QTest::newRow("small font (7 pt)") << 7;
        QTest::newRow("large font (14 pt)") << 14;
    }

    void controlsClearOfFramesAndEachOther_data() { fontSizes_data(); }
    void controlsClearOfFramesAndEachOther()
    {
        QFETCH(int, pointSize);
        build(pointSize);
        // Every named control of the form takes part, and the port selector sits in its group.
        QCOMPARE(m_window->comComboBox()->parentWidget()->objectName(),
                 QStringLiteral("GroupBox2"));
        QCOMPARE(child<QWidget>("GroupBox4")->parentWidget()->objectName(),
                 QStringLiteral("GroupBox3"));
        const QStringList faults = layoutFaults(m_window.get()) + layoutFaults(m_about.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The sensor names head their columns: each starts where its column's fields start.
    void sensorHeadingOverItsColumns_data() { fontSizes_data(); }
    void sensorHeadingOverItsColumns()
    {
        QFETCH(int, pointSize);
        build(pointSize);
        const char* const columns[3][3] = {
            {"Label7", "KorrekturX_Edit", "OffsetX_Edit"},
            {"Label7Y", "KorrekturY_Edit", "OffsetY_Edit"},
            {"Label7Z", "KorrekturZ_Edit", "OffsetZ_Edit"},
        };
        for (const auto& column : columns) {
            const int left = child<QWidget>(column[0])->x();
            QCOMPARE(child<QWidget>(column[1])->x(), left);
            QCOMPARE(child<QWidget>(column[2])->x(), left);
        }
        QVERIFY(child<QWidget>("Label7")->geometry().bottom() <
                child<QWidget>("KorrekturX_Edit")->y());
    }

    // Every picture sits right of its caption's visible text, the same gap away on every
    // button, whatever blanks the caption carries; caption and picture stay on the button face.
    void buttonPicturesBesideTheirCaptions_data() { fontSizes_data(); }
    void buttonPicturesBesideTheirCaptions()
    {
        QFETCH(int, pointSize);
        build(pointSize);
        // The About box is the window's child: its OK button is among them.
        const QList<PictureButton*> buttons = m_window->findChildren<PictureButton*>();
        QCOMPARE(buttons.size(), 8);
        const int gap = buttons.front()->pictureGap();
        QVERIFY(gap > 0);
        for (const PictureButton* button : buttons) {
            const QRect text = button->textRect();
            const QRect picture = button->pictureRect();
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
            QCOMPARE(button->pictureGap(), gap);
            QCOMPARE(picture.left() - (text.right() + 1), gap);
            QVERIFY2(button->rect().contains(text.united(picture)),
                     qPrintable(button->objectName()));
            // The caption as drawn: its Alt letter underlined, not an "&".
            QVERIFY2(text.width() >= button->fontMetrics()
                                         .size(Qt::TextShowMnemonic, button->text().trimmed())
                                         .width(),
                     qPrintable(button->objectName()));
        }
        // Equal buttons in one column centre their caption and picture alike.
        const auto* exit = child<PictureButton>("Quit_Button");
        const auto* send = child<PictureButton>("Senden_Button");
        QCOMPARE(exit->width(), send->width());
        QVERIFY(qAbs(exit->textRect().united(exit->pictureRect()).center().x() -
                     send->textRect().united(send->pictureRect()).center().x()) <= 1);
    }

    // The window is as large as its layout asks, and stays so.
    void windowKeepsItsNaturalSize_data() { fontSizes_data(); }
    void windowKeepsItsNaturalSize()
    {
        QFETCH(int, pointSize);
        build(pointSize);
        const QSize natural = m_window->size();
        QCOMPARE(m_window->minimumSize(), natural);
        QCOMPARE(m_window->maximumSize(), natural);
        QCOMPARE(natural, m_window->sizeHint());
    }

    // A user changing the desktop font while the window is open gets the same clean layout.
    void fontChangedWhileOpen()
    {
        build(0);
        const QSize before = m_window->size();
        const int offsetBefore = child<QWidget>("OffsetX_Edit")->width();
        QFont large = m_savedFont;
        large.setPointSize(m_savedFont.pointSize() * 2);
        QApplication::setFont(large);
        QTRY_VERIFY(m_window->width() > before.width());
        QVERIFY(child<QWidget>("OffsetX_Edit")->width() > offsetBefore);
        const QStringList faults = layoutFaults(m_window.get()) + layoutFaults(m_about.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
