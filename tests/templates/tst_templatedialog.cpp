// The template dialog: the card grid, the refusal line and Generate, values kept per job, the
// highlighted badge and mark, accepting from the cards, and its answers without a job.
#include "../widgets/TestSettings.h"

#include "templates/TemplateDialog.h"
#include "templates/TemplateDrawing.h"
#include "templates/TemplatePicture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <map>

using tarvelo::TemplateDialog;
using Values = std::map<QString, double>;
// Drives a template dialog much as a user would, finding its widgets by object name and its
// editors through field(key), then checks labels, button states, built sections and the dialog's
// result. Tests that work on a page call openJob() first, change editors, and compare build() or
// the shown texts with what the values should give. Each test makes its own dialog on the stack,
// so one test's edits are not in the widgets of the next. Data-driven tests take their rows from
// the function of the same name ending in _data, and the declaration here lets a map of values
// travel through such a table as a column.
Q_DECLARE_METATYPE(Values)

namespace {

// Pixels near colour: lines and text are antialiased over the soil colours, none of which is
// this near the orange.
int countColour(const QImage &image, const QColor &colour) {
    // Counts a pixel when red, green and blue each differ from the wanted colour by at most 44,
    // since the comparison is a strict less-than 45. One channel further off is enough to leave
    // the pixel out.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // pixelColor() gives the colour whatever format grab() produced, at the cost of speed,
            // which is acceptable for one small picture.
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 45 && std::abs(c.green() - colour.green()) < 45 &&
                         std::abs(c.blue() - colour.blue()) < 45
                     ? 1
                     : 0;
        }
    return n;
}

// Finds the badge through the editor: both sit in the same row widget, so the search starts at the
// editor's parent and cannot pick up another row's badge of the same object name. Returns null
// when the open page has no such key. Callers use the result without a check, so they must ask for
// keys of the job they opened.
QLabel *badgeOf(TemplateDialog &dialog, const std::string &key) {
    QWidget *editor = dialog.field(key);
    return editor ? editor->parentWidget()->findChild<QLabel *>(QStringLiteral("templateBadge")) : nullptr;
}

} // namespace

// Qt Test calls the private slots in the order they are declared here. None depends on an earlier
// one, because the dialog is created afresh inside each of them.
class TemplateDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. When it fails, Qt Test runs none of them, so no dialog is
    // created with settings that are not valid.
    void initTestCase() { QVERIFY(settings.isValid()); }

    // The expected numbers fit a quarter of the usable width, rounded down, less 1 for the cell,
    // and the cell less 22 for the picture's width. For 687, 687 / 4 gives 171, so the cell is 170
    // and the picture 148 wide; its height is 0.6 of that, 88.8, cut to 88. At 688 every number is
    // one larger, which makes these two rows the test of the rounding.
    void fitsFourCardsToARowFrom688Pixels_data() {
        QTest::addColumn<int>("usable");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("688") << 688 << 171 << QSize(149, 89);
        QTest::newRow("687") << 687 << 170 << QSize(148, 88);
        QTest::newRow("1000") << 1000 << 249 << QSize(227, 136);
    }
    // Brings the card list to an exact usable width, then reads back the grid and icon sizes the
    // dialog derived from it.
    void fitsFourCardsToARowFrom688Pixels() {
        QFETCH(int, usable);
        QFETCH(int, cell);
        QFETCH(QSize, picture);
        TemplateDialog dialog;
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("templateCards"));
        QVERIFY(list);
        dialog.show();
        // The list has its real viewport width only after the window has been laid out and
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The usable width leaves out the scroll bar's room while the bar is hidden.
        const int extent = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        // Counts the scroll bar's room as taken whether or not the bar is there, so the measure
        // stays the same when the bar appears or goes. With a 16 pixel bar hidden, a viewport of
        // 704 counts as 688.
        const auto usableNow = [&] {
            return list->viewport()->width() - (list->verticalScrollBar()->isVisible() ? 0 : extent);
        };
        // The width is corrected by the difference still left, and repeated because a new layout
        // can show or hide the bar and shift the viewport again. If 484 is usable and 688 wanted,
        // the list grows by 204. Five tries bound the loop, and the comparison after it reports a
        // width that never settled.
        for (int tries = 0; tries < 5 && usableNow() != usable; ++tries) {
            list->setFixedWidth(list->width() + usable - usableNow());
            // Lets the resize and layout events run, otherwise the next round could measure the
            // old viewport.
            QCoreApplication::processEvents();
        }
        QCOMPARE(usableNow(), usable);
        QCOMPARE(list->gridSize().width(), cell);
        QCOMPARE(list->iconSize(), picture);
        // The cell must hold the picture, two lines of text and 35 pixels besides. With a font 16
        // pixels high and the 89 pixel picture that is 89 + 32 + 35 = 156. The font height is read
        // from the list, so the test does not depend on the platform's font.
        QCOMPARE(list->gridSize().height(), picture.height() + 2 * list->fontMetrics().height() + 35);
    }

    void allCardsHaveAPicture() {
        TemplateDialog dialog;
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("templateCards"));
        // The count is compared first, because the loop below would pass without checking a thing
        // on an empty list.
        QCOMPARE(list->count(), 11);
        for (int i = 0; i < list->count(); ++i) {
            QVERIFY2(!list->item(i)->icon().isNull(), qPrintable(list->item(i)->text()));
            // Card row and job number must agree, since other tests use a job constant as the row
            // to select.
            QCOMPARE(list->item(i)->text(), TemplateDialog::jobNames().value(i));
        }
        // A card is already current before the user touches the list, so accepting at once has a
        // job to work on.
        QCOMPARE(list->currentRow(), 0);
    }

    // Follows one field from a good value to a bad one and back. The refusal line, the Generate
    // button and build() must change together, in both directions.
    void refusesABadValueUntilItIsMended() {
        TemplateDialog dialog;
        dialog.openJob(tarvelo::kJobRiverBankPiles);
        auto *refusal = dialog.findChild<QLabel *>(QStringLiteral("templateRefusal"));
        auto *generate = dialog.findChild<QPushButton *>(QStringLiteral("templateGenerate"));
        auto *rockToe = qobject_cast<QDoubleSpinBox *>(dialog.field("rock_toe_height"));
        QVERIFY(refusal && generate && rockToe);
        // isHidden() reads the label's own state, which has a meaning although this dialog is not
        // shown. isVisible() would be false in either case.
        QVERIFY(refusal->isHidden());
        QVERIFY(generate->isEnabled());
        // Taken from the editor rather than written as a number, so the way back is correct
        // whatever the default is.
        const double good = rockToe->value();

        // The editor's own maximum is a value the spin box accepts, so the refusal has to come
        // from building the section and not from the field's range.
        rockToe->setValue(rockToe->maximum());
        // No event loop runs between the change and this check, so the dialog has to test the
        // section during the value change itself.
        QVERIFY(!refusal->isHidden());
        QVERIFY2(refusal->text().startsWith(QStringLiteral("This section cannot be built: River bank (piles A-B): ")),
                 qPrintable(refusal->text()));
        QVERIFY(!generate->isEnabled());
        // The disabled button alone is not the guard: a direct call of build() must throw as well,
        // and not hand back the last good section.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, dialog.build());

        rockToe->setValue(good);
        QVERIFY(refusal->isHidden());
        QVERIFY(refusal->text().isEmpty());
        QVERIFY(generate->isEnabled());
        // Needs no comparison: an exception leaving this call fails the test.
        dialog.build();
    }

    // Each row gives a key, what is typed, and the whole note expected. The note names the field
    // by its label, the limit that was broken, and the value kept, written as the field shows it:
    // 5.00 in the real field but 2 in the count.
    void typedValueOutOfRangeSaysWhyItWasNotTaken_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("0 into a real") << "stem_height"
                                       << "0"
                                       << "Stem height above base slab (m): 0 is below the smallest value allowed "
                                          "here, 0.1, so it keeps 5.00.";
        QTest::newRow("0 into a count") << "n_layers"
                                        << "0"
                                        << "Number of soil layers: 0 is below the smallest value allowed here, 1, "
                                           "so it keeps 2.";
        // An empty text has no number to compare with the minimum, so it gets a sentence of its
        // own.
        QTest::newRow("emptied") << "stem_height"
                                 << ""
                                 << "Stem height above base slab (m): an empty field is no value, so it keeps 5.00.";
    }
    // Types through key events instead of setValue(), because setValue() would clamp silently and
    // the rejected text would not exist to be explained.
    void typedValueOutOfRangeSaysWhyItWasNotTaken() {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        TemplateDialog dialog;
        dialog.openJob(tarvelo::kJobRetainingWall);
        // The common base class serves both the real fields and the counts, as the test needs only
        // their text and selection.
        auto *spin = qobject_cast<QAbstractSpinBox *>(dialog.field(key.toStdString()));
        auto *note = dialog.findChild<QLabel *>(QStringLiteral("templateTypedValue"));
        QVERIFY(spin && note);
        QVERIFY(note->isHidden());
        const QString before = spin->text();

        // The old text is selected and deleted first, so the row with nothing to type really
        // leaves the field empty.
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, typed);
        QTest::keyClick(spin, Qt::Key_Return);
        // Compared as text, so the kept value must also be shown again in its old form, not just
        // be held behind a stale display.
        QCOMPARE(spin->text(), before);
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), reason);
        // The Return that ended the typing did not generate the section with the old value.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // A value that is taken clears the note.
        spin->selectAll();
        // Typing replaces the selected text. The 3 lies above the smallest value of both fields
        // used here, 0.1 and 1, so it is taken.
        QTest::keyClicks(spin, QStringLiteral("3"));
        QTest::keyClick(spin, Qt::Key_Return);
        QVERIFY(note->isHidden());
    }

    // 0 typed into a field whose 0 means something does what the field's label says, or the
    // section is refused with the generator's sentence: one meaning per kind of field in every
    // template. A shear capacity of 0 is "not checked" only beside Ito-Matsui; alone, piles that
    // carry nothing are refused, never built.
    void zeroDoesWhatTheLabelSays_data() {
        QTest::addColumn<int>("job");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Values>("setting"); // values set before 0 is typed
        QTest::addColumn<QString>("label");  // what the field's label says of 0, or empty
        QTest::addColumn<QString>("refusal");
        const QString noCapacityWall =
            QStringLiteral("Retaining wall: piles were asked for with no shear capacity and without Ito-Matsui. That "
                           "combination generates piles that resist nothing at all, which reads as the piles having "
                           "been ignored rather than as a deliberate choice. Give a capacity per pile, or switch to "
                           "Ito-Matsui.");
        const QString noCapacityPiling = QStringLiteral(
            "Piling wall: no shear capacity was given and Ito-Matsui is off, which generates piles that resist "
            "nothing at all. On this template that leaves an unsupported vertical cut, and the factor of safety "
            "reported would be of the bare face rather than of the wall. Give a capacity per pile, or switch to "
            "Ito-Matsui.");
        // The four refused bank rows share one sentence and differ in the template's name and the
        // pile's, so the text is made from these two parts.
        const auto bankPile = [](const char *prefix, const char *name) {
            return QStringLiteral("%1: %2 needs a positive length, shear capacity and spacing. The spacing is the "
                                  "OUT-OF-PLANE one, along the bank: the divisor from kN per pile to kN per metre run.")
                .arg(QLatin1String(prefix), QLatin1String(name));
        };
        const QString wallShear = QStringLiteral("with Ito-Matsui, 0 = not checked");
        // Two piles are set first, because the wall starts with none and its pile capacity then
        // neither shows nor matters.
        QTest::newRow("retaining wall, section shear") << int(tarvelo::kJobRetainingWall) << "pile_shear_capacity"
                                                       << Values{{"n_piles", 2}} << wallShear << noCapacityWall;
        QTest::newRow("piling wall, section shear")
            << int(tarvelo::kJobPilingWall) << "pile_shear_capacity" << Values{} << wallShear << noCapacityPiling;
        // The same zero as in the refused rows, with the choice moved to index 1, Ito-Matsui. This
        // is the pair that shows the meaning of 0 depending on another field.
        QTest::newRow("retaining wall, Ito-Matsui")
            << int(tarvelo::kJobRetainingWall) << "pile_shear_capacity"
            << Values{{"n_piles", 2}, {"pile_use_ito_matsui", 1}} << wallShear << QString();
        QTest::newRow("piling wall, Ito-Matsui") << int(tarvelo::kJobPilingWall) << "pile_shear_capacity"
                                                 << Values{{"pile_use_ito_matsui", 1}} << wallShear << QString();
        QTest::newRow("bank on piles, Pile A") << int(tarvelo::kJobRiverBankPiles) << "pile_a_shear_capacity"
                                               << Values{} << QString() << bankPile("River bank (piles A-B)", "Pile A");
        QTest::newRow("bank on piles, slope piles")
            << int(tarvelo::kJobRiverBankPiles) << "slope_pile_shear_capacity" << Values{} << QString()
            << bankPile("River bank (piles A-B)", "a slope pile");
        QTest::newRow("deck on piles, Pile C") << int(tarvelo::kJobRiverBankDeck) << "pile_c_shear_capacity" << Values{}
                                               << QString() << bankPile("River bank (deck on piles)", "Pile C");
        QTest::newRow("gabion on piles") << int(tarvelo::kJobRiverBankGabion) << "pile_shear_capacity" << Values{}
                                         << QString()
                                         << bankPile("River bank (gabion on piles)", "a pile under the gabion stack");
        QTest::newRow("deck on piles, no Pile C") << int(tarvelo::kJobRiverBankDeck) << "pile_c_offset" << Values{}
                                                  << QStringLiteral("0 = none") << QString();
        QTest::newRow("riprap, the bank's water follows the river")
            << int(tarvelo::kJobRiverBankRiprap) << "bank_water_level" << Values{{"river_level", 2}}
            << QStringLiteral("0 = the river's") << QString();
        QTest::newRow("riprap, no facing") << int(tarvelo::kJobRiverBankRiprap) << "armour_thickness" << Values{}
                                           << QStringLiteral("0 = none") << QString();
        QTest::newRow("riprap, no rock toe") << int(tarvelo::kJobRiverBankRiprap) << "rock_toe_height" << Values{}
                                             << QStringLiteral("0 = none") << QString();
    }
    // Sets up the page, checks the label, types 0, and then takes one of two ways: a refusal ends
    // the test early, while an accepted zero is followed into the generated section.
    void zeroDoesWhatTheLabelSays() {
        QFETCH(int, job);
        QFETCH(QString, key);
        QFETCH(Values, setting);
        QFETCH(QString, label);
        QFETCH(QString, refusal);
        TemplateDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Opened before any editor is looked up, since field() answers for the page that is open.
        dialog.openJob(job);
        for (const auto &[name, value] : setting) {
            QWidget *editor = dialog.field(name.toStdString());
            // The table holds plain doubles, so the editor's type decides how one is applied: as a
            // whole count, as the index of a choice, or as it stands. A key with no such editor
            // fails the test by its name, so a misspelt setting cannot pass unnoticed.
            if (auto *count = qobject_cast<QSpinBox *>(editor))
                count->setValue(int(value));
            else if (auto *choice = qobject_cast<QComboBox *>(editor))
                choice->setCurrentIndex(int(value));
            else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor))
                real->setValue(value);
            else
                QFAIL(qPrintable(name));
        }
        auto *field = qobject_cast<QDoubleSpinBox *>(dialog.field(key.toStdString()));
        auto *refused = dialog.findChild<QLabel *>(QStringLiteral("templateRefusal"));
        auto *generate = dialog.findChild<QPushButton *>(QStringLiteral("templateGenerate"));
        QVERIFY(field && refused && generate);
        // The section must be sound before 0 is typed. Otherwise a refusal seen later could come
        // from the settings and not from the zero.
        QVERIFY2(refused->isHidden(), qPrintable(refused->text()));
        QString shownLabel;
        // A label is tied to its editor as a buddy, so the text is found without knowing the
        // layout or the label's object name.
        for (const QLabel *candidate : dialog.findChildren<QLabel *>())
            if (candidate->buddy() == field)
                shownLabel = candidate->text();
        if (!label.isEmpty())
            QVERIFY2(shownLabel.contains(label), qPrintable(shownLabel));
        else
            QVERIFY2(!shownLabel.contains(QStringLiteral("0 =")), qPrintable(shownLabel));

        // Built before the zero is typed, as the measure for the Pile C case further down.
        const slope_stability::GeneratedSection withoutZero = dialog.build();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("0"));
        // Leaving the field with Tab ends the edit without Return, which might also reach a
        // button.
        QTest::keyClick(field, Qt::Key_Tab);
        // The comparison of doubles is relative, so against 0.0 it passes only for an exact zero.
        // A field that clamped to a small minimum fails here.
        QCOMPARE(field->value(), 0.0);
        if (!refusal.isEmpty()) {
            QVERIFY(!refused->isHidden());
            QCOMPARE(refused->text(), QStringLiteral("This section cannot be built: ") + refusal);
            QVERIFY(!generate->isEnabled());
            // Clicking a disabled button does nothing, so the result must still be the initial
            // Rejected.
            generate->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            return;
        }
        QVERIFY2(refused->isHidden(), qPrintable(refused->text()));
        QVERIFY(generate->isEnabled());
        // Kept before the click, so the checks below look at the section as it was while the
        // dialog was still open.
        const slope_stability::GeneratedSection section = dialog.build();
        generate->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The refused rows have returned by now, so the rows that arrive here with this key are
        // the two with Ito-Matsui switched on.
        if (key == QLatin1String("pile_shear_capacity")) {
            // Ito-Matsui piles with no cap of their own: the soil's force alone.
            QVERIFY(!section.reinforcements.empty());
            for (const slope_stability::Reinforcement &pile : section.reinforcements) {
                QCOMPARE(pile.capacity_mode, int(slope_stability::capacity_ito_matsui));
                QCOMPARE(pile.pile_shear_capacity, 0.0);
            }
        } else if (key == QLatin1String("bank_water_level")) {
            // The water stands in the bank at the river's level: one level from edge to edge.
            QVERIFY(section.water_line.size() >= 2);
            for (const auto &[x, y] : section.water_line)
                QCOMPARE(y, section.water_line.front().second);
        } else if (key == QLatin1String("pile_c_offset")) {
            // Piles A and B and the slope piles, and no Pile C: one pile fewer than with Pile C.
            QCOMPARE(section.reinforcements.size() + 1, withoutZero.reinforcements.size());
        } else {
            // No facing, no rock toe: no region of that name.
            const std::string part = key == QLatin1String("armour_thickness") ? "Rock facing" : "Rock toe";
            QVERIFY(std::find(section.region_names.begin(), section.region_names.end(), part) ==
                    section.region_names.end());
        }
    }

    // Leaves the retaining wall's page for the cards and then for another job, and returns, to
    // show that an edited value outlives the page it was typed on.
    void keepsEachJobsValues() {
        TemplateDialog dialog;
        dialog.openJob(tarvelo::kJobRetainingWall);
        auto *stem = qobject_cast<QDoubleSpinBox *>(dialog.field("stem_height"));
        QVERIFY(stem);
        stem->setValue(7.5);
        auto *back = dialog.findChild<QLabel *>(QStringLiteral("templateBack"));
        QVERIFY(!back->isHidden());
        // Emits the signal a click on the link would send, so the test does not have to find the
        // link's place in the label.
        Q_EMIT back->linkActivated(QStringLiteral("back"));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("templateCards"));
        // Going back selects the card of the job just left, not the first one.
        QCOMPARE(list->currentRow(), tarvelo::kJobRetainingWall);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New section from template"));

        // With the second argument true the page is opened without a way back to the cards, so the
        // link must be hidden again although the page before it showed it.
        dialog.openJob(tarvelo::kJobRoadEmbankment, true);
        QVERIFY(back->isHidden());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New section from template \u2014 Road embankment"));
        // field() must answer null for a key of another job. A leftover editor found here would
        // mean that the old page is still being read.
        QCOMPARE(dialog.field("stem_height"), nullptr);

        dialog.openJob(tarvelo::kJobRetainingWall);
        QCOMPARE(qobject_cast<QDoubleSpinBox *>(dialog.field("stem_height"))->value(), 7.5);
        // Compares the dialog's section with the one the job's own generator makes from the same
        // values, so the dialog must hand over what it shows.
        QCOMPARE(dialog.build().y_crest,
                 tarvelo::jobs()[tarvelo::kJobRetainingWall].generate(dialog.currentValues()).y_crest);
        // Without piles their rows are hidden, but their values are still read.
        QCOMPARE(qobject_cast<QSpinBox *>(dialog.field("n_piles"))->value(), 0);
        // The row widget is what gets hidden, not the editor in it, hence the step to the parent.
        QVERIFY(dialog.field("pile_length")->parentWidget()->isHidden());
        const tarvelo::TemplateValues values = dialog.currentValues();
        QCOMPARE(values.at("stem_height"), 7.5);
        QCOMPARE(values.count("pile_length"), std::size_t(1));
    }

    // Follows the focus from the first field to another and then to a button. Badge and picture
    // must agree at each stop.
    void highlightsTheFieldBeingEdited() {
        TemplateDialog dialog;
        dialog.show();
        dialog.activateWindow();
        // Keyboard focus goes to the active window, so without this wait the first editor might
        // not receive it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.openJob(tarvelo::kJobRoadEmbankment);
        auto *picture = dialog.findChild<tarvelo::TemplatePicture *>();
        QVERIFY(picture);
        // The first editor takes the focus: its badge and its mark are orange.
        QTRY_VERIFY(badgeOf(dialog, "height")->property("hot").toBool());
        QVERIFY(!badgeOf(dialog, "road_width")->property("hot").toBool());
        QVERIFY(badgeOf(dialog, "height")->styleSheet().contains(QStringLiteral("#fdebd3")));
        // The mark is painted in the picture and has no widget to ask, so its colour is looked for
        // in the pixels.
        QTRY_VERIFY(countColour(picture->grab().toImage(), tarvelo::kFocusColor) > 0);

        dialog.field("road_width")->setFocus();
        QTRY_VERIFY(badgeOf(dialog, "road_width")->property("hot").toBool());
        QVERIFY(!badgeOf(dialog, "height")->property("hot").toBool());

        // A widget with no key clears every highlight.
        dialog.findChild<QPushButton *>(QStringLiteral("templateGenerate"))->setFocus();
        QTRY_VERIFY(!badgeOf(dialog, "road_width")->property("hot").toBool());
        QVERIFY(badgeOf(dialog, "road_width")->styleSheet().contains(QStringLiteral("#eef2f7")));
        // Not a single pixel near the orange may be left, which also shows that nothing else in
        // the picture uses that colour.
        QTRY_COMPARE(countColour(picture->grab().toImage(), tarvelo::kFocusColor), 0);
    }

    // First checks that build() refuses while no job is open, then that accepting on the cards
    // takes the current card with its default values.
    void acceptOnTheCardsBuildsTheHighlightedDefaults() {
        TemplateDialog dialog;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, dialog.build());
        // The macro above checks only the exception's type, so build() is called again to read its
        // message.
        try {
            dialog.build();
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("no template chosen"));
        }
        dialog.findChild<QListWidget *>(QStringLiteral("templateCards"))->setCurrentRow(tarvelo::kJobFill);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const auto &fill = tarvelo::jobs()[tarvelo::kJobFill];
        // The generator is run on the job's defaults directly, without the dialog, to have an
        // independent section to compare with.
        const slope_stability::GeneratedSection expected = fill.generate(fill.defaults);
        const slope_stability::GeneratedSection built = dialog.build();
        // Equal sizes have to be certain before the loop indexes both lists with one counter.
        QCOMPARE(built.points.size(), expected.points.size());
        for (std::size_t i = 0; i < built.points.size(); ++i) {
            QCOMPARE(built.points[i].x, expected.points[i].x);
            QCOMPARE(built.points[i].y, expected.points[i].y);
        }
    }

    // On the cards Return goes on to the job's page and does not finish the dialog.
    void returnOnTheCardsOpensTheHighlightedJob() {
        TemplateDialog dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("templateCards"));
        list->setCurrentRow(tarvelo::kJobPilingWall);
        // The key is sent once the list really has the focus, as it would be for a user.
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Return);
        // Accepting would have closed the dialog, so being visible shows that Return was used for
        // opening the job.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.field("retained_height"));
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("templateGenerate"))->isVisible());
        // The two buttons change places: Generate belongs to the page, Next to the cards.
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("templateNext"))->isHidden());
    }

    // bankWater() returns a function that may be empty. It is empty on the cards and for jobs
    // without a river, so callers must test it before calling it.
    void givesAWaterLineOnlyForBanks() {
        TemplateDialog dialog;
        QVERIFY(!dialog.bankWater());
        dialog.openJob(tarvelo::kJobRoadEmbankment);
        QVERIFY(!dialog.bankWater());
        dialog.openJob(tarvelo::kJobEarthDamZoned);
        QVERIFY(!dialog.bankWater());
        dialog.openJob(tarvelo::kJobRiverBankRiprap);
        const auto water = dialog.bankWater();
        QVERIFY(water);
        // Levels are given as elevations, so the test takes them from the page's own bed. With a
        // bed at 0 it would ask for 0 and -1, then for 2 and 1.
        const double bed = dialog.currentValues().at("bed_y");
        // Both levels at or below the bed: no line; a bank level above it: a line.
        QVERIFY(!water(bed, bed - 1));
        QVERIFY(water(bed + 2, bed + 1).has_value());
    }

private:
    // A member, so it is there before the first slot runs and lives until the test object is
    // destroyed, longer than any dialog made in a slot.
    PrivateSettings settings;
};

// Makes the QApplication that widgets need before any can be created. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TemplateDialogTest)
#include "tst_templatedialog.moc"
