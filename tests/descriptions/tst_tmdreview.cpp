// The description review: one picture per burst of triggers, soil edits read back (an emptied name
// keeps the old one), editors with the soil limits, Import waiting for every assumption's tick,
// outside text kept plain, and the dialog's answers.
#include "../widgets/TestSettings.h"

#include "descriptions/TmdReviewDialog.h"
#include "document/QuantityLimits.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using tarvelo::TmdReviewDialog;
using tarvelo::TmdSoilRow;

namespace {

// A record of one run of the picture function. Both rows and size are copies, so a test can
// compare them after the dialog has moved on to other values.
struct Call {
    int caseIndex;
    std::vector<TmdSoilRow> rows;
    QSize size;
};

// Several tests expect these very numbers: the first soil has unit weight 18, c 5 and phi 25, the
// second a phi of 89.95, just under the 89.999 limit. Changing one means changing the expected
// values further down.
std::vector<TmdSoilRow> twoSoils() {
    return {{QStringLiteral("Clay"), QStringLiteral("Clay"), 18.0, 5.0, 25.0},
            {QStringLiteral("Sand"), QStringLiteral("Sand"), 19.5, 0.0, 89.95}};
}

// A dialog whose picture function records its calls and draws a grey image.
struct Fixture {
    std::vector<Call> calls;
    // Read at every call and not at construction, so a test may set it on a finished Fixture. The
    // call is recorded before the flag is looked at, so a call that gives no picture still counts.
    bool nullImage = false;
    // Must stay declared after calls and nullImage: members are built in this order and destroyed
    // in reverse, so the picture function, which reaches both through this, finds them alive for
    // the dialog's whole life.
    TmdReviewDialog dialog;

    explicit Fixture(const QStringList &assumptions = {},
                     const QStringList &cases = {QStringLiteral("1. Dry"), QStringLiteral("2. Flood")})
        : dialog(nullptr, QStringLiteral("Bank"), twoSoils(), cases, assumptions,
                 [this](int i, const std::vector<TmdSoilRow> &rows, QSize size) {
                     calls.push_back({i, rows, size});
                     if (nullImage)
                         return QImage();
                     // The image is 400 by 200 whatever size was asked for; the requested size is
                     // only recorded.
                     QImage image(400, 200, QImage::Format_RGB32);
                     image.fill(Qt::gray);
                     return image;
                 }) {}

    // The widgets are reached by object name, which makes these names a contract between the
    // dialog and the tests. findChild returns null when no child has both that name and that type.
    QTableWidget *table() const { return dialog.findChild<QTableWidget *>(QStringLiteral("tmdReviewSoils")); }
    QLabel *picture() const { return dialog.findChild<QLabel *>(QStringLiteral("tmdReviewPicture")); }
    QPushButton *import() const { return dialog.findChild<QPushButton *>(QStringLiteral("tmdReviewImport")); }
    QLabel *confirm() const { return dialog.findChild<QLabel *>(QStringLiteral("tmdReviewConfirm")); }
    QListWidget *assumptions() const { return dialog.findChild<QListWidget *>(QStringLiteral("tmdReviewAssumptions")); }

    // Shows the dialog and lets its first picture be drawn.
    void showSettled() {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Runs the event loop so that the drawing caused by showing is over before a test notes
        // its call count; otherwise that drawing would be mixed up with the ones the test causes
        // itself.
        QTest::qWait(20);
    }
};

} // namespace

class TstTmdReview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before the test functions and skips them if it fails, so no dialog is built
    // on settings that are not valid.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void burstOfResizesDrawsOnce() {
        Fixture f;
        f.showSettled();
        QVERIFY(!f.calls.empty());
        QCOMPARE(f.calls.back().caseIndex, 0);
        QVERIFY(!f.picture()->pixmap().isNull());
        // Showing may draw more than once, so the tests compare with a noted count and do not
        // assume that it is 1.
        const size_t before = f.calls.size();
        // Six different sizes, from 900 by 700 up to 1000 by 750, set without returning to the
        // event loop.
        for (int i = 0; i < 6; ++i)
            f.dialog.resize(900 + 20 * i, 700 + 10 * i);
        QCOMPARE(f.calls.size(), before); // nothing before the event loop runs again
        QTest::qWait(20);
        QCOMPARE(f.calls.size(), before + 1);
        // The picture is asked for at the label's inner size less 8 pixels each way: a label of
        // 600 by 400 inside gives a request for 592 by 392.
        const QSize expected = f.picture()->contentsRect().size() - QSize(8, 8);
        QCOMPARE(f.calls.back().size, expected);
        QVERIFY(f.picture()->pixmap().width() <= expected.width());
        QVERIFY(f.picture()->pixmap().height() <= expected.height());
    }

    void aCaseClickAndAnEditDrawWithTheirValues() {
        Fixture f;
        f.showSettled();
        const size_t before = f.calls.size();
        f.dialog.findChild<QListWidget *>(QStringLiteral("tmdReviewCases"))->setCurrentRow(1);
        QTest::qWait(20);
        QCOMPARE(f.calls.size(), before + 1);
        QCOMPARE(f.calls.back().caseIndex, 1);
        QCOMPARE(f.dialog.currentCase(), 1);

        // Both cells change before the event loop runs, so they share one drawing. With the one
        // from the case click, that makes before + 2 and not before + 3.
        f.table()->item(0, 1)->setData(Qt::EditRole, 21.5);
        f.table()->item(0, 2)->setData(Qt::EditRole, 12.0);
        QTest::qWait(20);
        QCOMPARE(f.calls.size(), before + 2);
        QCOMPARE(f.calls.back().rows.at(0).unitWeight, 21.5);
        QCOMPARE(f.calls.back().rows.at(0).c, 12.0);
        // The second soil was not edited, and its value must reach the picture function unchanged.
        QCOMPARE(f.calls.back().rows.at(1).phi, 89.95);
    }

    void noPictureAndHiddenDialog() {
        Fixture f;
        // Set before the dialog is shown, because the first picture is drawn then.
        f.nullImage = true;
        f.table()->item(0, 1)->setData(Qt::EditRole, 20.0); // hidden: no call
        QTest::qWait(20);
        QVERIFY(f.calls.empty());
        f.showSettled();
        QVERIFY(!f.calls.empty());
        QCOMPARE(f.picture()->text(), QStringLiteral("(no picture)"));
    }

    void withoutCasesCaseZeroIsDrawn() {
        Fixture f({}, {});
        // With an empty case list there is no current row, so currentCase() gives -1; the picture
        // function still gets index 0 and never the -1.
        QCOMPARE(f.dialog.currentCase(), -1);
        f.showSettled();
        QVERIFY(!f.calls.empty());
        QCOMPARE(f.calls.back().caseIndex, 0);
    }

    // Blanks around a name are trimmed, and a name with nothing left after that falls back to the
    // one the soil had, "Clay".
    void namesReadBack_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("renamed") << QStringLiteral("  Soft clay ") << QStringLiteral("Soft clay");
        QTest::newRow("emptied") << QString() << QStringLiteral("Clay");
        QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("Clay");
    }
    void namesReadBack() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Fixture f;
        f.table()->item(0, 0)->setText(typed);
        const std::vector<TmdSoilRow> rows = f.dialog.soils();
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].name, expected);
        // Renaming changes only name; descriptionName stays as it was given, so a renamed soil can
        // still be matched to its original.
        QCOMPARE(rows[0].descriptionName, QStringLiteral("Clay"));
        QCOMPARE(rows[1].name, QStringLiteral("Sand"));
        QCOMPARE(rows[0].unitWeight, 18.0);
    }

    // The editors take what every editor of a soil value takes: a described phi of 89.95 is not
    // clamped when its cell is opened, and what cannot be typed stays within the soil limits.
    void editorsUseTheSoilLimits_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("shown");
        QTest::newRow("unit weight") << 0 << 1 << 0.0 << tarvelo::limits::kUnbounded << 18.0;
        QTest::newRow("c") << 0 << 2 << 0.0 << tarvelo::limits::kUnbounded << 5.0;
        QTest::newRow("phi 89.95") << 1 << 3 << 0.0 << 89.999 << 89.95;
    }
    // Works the delegate by hand through create, load and commit, so neither a visible window nor
    // keyboard focus is needed.
    void editorsUseTheSoilLimits() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, shown);
        Fixture f;
        const QModelIndex index = f.table()->model()->index(row, column);
        QAbstractItemDelegate *delegate = f.table()->itemDelegateForColumn(column);
        QVERIFY(delegate);
        // The editor is a child of the viewport, which would delete it as well. Being declared
        // after the Fixture, this pointer goes first and takes the editor out of its parent, so it
        // is deleted once.
        std::unique_ptr<QWidget> editor(delegate->createEditor(f.table()->viewport(), QStyleOptionViewItem(), index));
        auto *box = qobject_cast<QDoubleSpinBox *>(editor.get());
        QVERIFY(box);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        delegate->setEditorData(box, index);
        QCOMPARE(box->value(), shown);
        // Opening a cell and committing it untouched must not alter the value, for instance by
        // rounding 89.95 to fewer decimals.
        delegate->setModelData(box, f.table()->model(), index);
        QCOMPARE(f.table()->item(row, column)->data(Qt::EditRole).toDouble(), shown);
        // The spin box itself pulls a value below its range up to the minimum: with a minimum of
        // 0, -1 becomes 0, and 0 is what the commit writes.
        box->setValue(minimum - 1);
        delegate->setModelData(box, f.table()->model(), index);
        QCOMPARE(f.table()->item(row, column)->data(Qt::EditRole).toDouble(), minimum);
    }

    // A soil cell's editor takes the number typed, whole, or keeps the described value and says
    // why: "3,5" was 35 once the editor read it; the Tab or Return that ends a refused typing
    // writes nothing else.
    void aTypedSoilValueIsTakenWholeOrNotAtAll_data() {
        // The value column is what the cell holds afterwards. In the refused rows it repeats the
        // first soil's own number: 18, 5 or 25 for columns 1, 2 and 3.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("value");
        QTest::newRow("phi, decimal comma, Tab") << 3 << "3,5" << int(Qt::Key_Tab) << 25.0;
        QTest::newRow("phi, decimal comma, Return") << 3 << "3,5" << int(Qt::Key_Return) << 25.0;
        QTest::newRow("c, group separator") << 2 << "1,000" << int(Qt::Key_Tab) << 5.0;
        QTest::newRow("unit weight, letters after digits") << 1 << "20abc" << int(Qt::Key_Tab) << 18.0;
        // A typed 95 is refused and the 25 stays; it is not pulled down to the 89.999 maximum.
        QTest::newRow("phi, out of range") << 3 << "95" << int(Qt::Key_Tab) << 25.0;
        QTest::newRow("phi, taken") << 3 << "27.5" << int(Qt::Key_Tab) << 27.5;
        QTest::newRow("c, taken on Return") << 2 << " 12 " << int(Qt::Key_Return) << 12.0;
    }
    void aTypedSoilValueIsTakenWholeOrNotAtAll() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(double, value);
        // Must come before the Fixture, since widgets take up the default locale when they are
        // built. The default stays set for the test functions that run later.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        QLocale::setDefault(c); // as the program starts
        Fixture f;
        f.showSettled();
        // Only an active window has a focus widget, and the editor is found through
        // QApplication::focusWidget() below.
        QApplication::setActiveWindow(&f.dialog);
        QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
        QTableWidget *table = f.table();
        table->setFocus();
        table->setCurrentCell(0, column);
        QTest::keyClick(table, Qt::Key_F2);
        auto *editor = qobject_cast<QDoubleSpinBox *>(QApplication::focusWidget());
        QVERIFY(editor);
        // Empties the box first, so the typed text stands alone and is not joined to the number
        // already shown.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key(key));
        QCoreApplication::processEvents(); // the delegate commits on Return once the loop turns
        QCOMPARE(table->item(0, column)->data(Qt::EditRole).toDouble(), value);
        const auto *note = f.dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
        // A row counts as refused when the cell does not hold the typed number. "3,5" does not
        // convert and gives 0, which differs from 25; " 12 " trims to 12 and matches, so it was
        // taken.
        const bool refused = value != typed.trimmed().toDouble();
        // A note that was never created counts as not shown, so the accepted rows pass with or
        // without the label.
        QCOMPARE(note && note->isVisible(), refused);
    }

    void importWaitsForEveryTick() {
        Fixture f({QStringLiteral("A1  <b>river</b> at 4.5 m"), QStringLiteral("R1  clay is undrained")});
        auto *toggle = f.dialog.findChild<QToolButton *>(QStringLiteral("tmdReviewAssumptionsToggle"));
        QCOMPARE(toggle->text(), QStringLiteral("Assumptions made by the AI (2)"));
        QVERIFY(toggle->isEnabled());
        // The dialog is never shown here, so isVisible() would be false for every child;
        // isHidden() tells whether the widget itself was hidden.
        QVERIFY(!f.assumptions()->isHidden());
        QVERIFY(!f.import()->isEnabled());
        QCOMPARE(f.confirm()->textFormat(), Qt::PlainText);
        // The confirm line ends with the first assumption still unticked, markup included as
        // literal characters. It moves on to R1 once A1 is ticked, and back to A1 when that tick
        // is removed.
        QVERIFY(f.confirm()->text().endsWith(QStringLiteral("A1  <b>river</b> at 4.5 m")));
        QVERIFY(!f.confirm()->isHidden());

        f.assumptions()->item(0)->setCheckState(Qt::Checked);
        QVERIFY(!f.import()->isEnabled());
        QVERIFY(f.confirm()->text().endsWith(QStringLiteral("R1  clay is undrained")));
        f.assumptions()->item(1)->setCheckState(Qt::Checked);
        QVERIFY(f.import()->isEnabled());
        QVERIFY(f.confirm()->isHidden());
        f.assumptions()->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!f.import()->isEnabled());
        QVERIFY(f.confirm()->text().endsWith(QStringLiteral("A1  <b>river</b> at 4.5 m")));

        // Folding the list away does not tick anything.
        toggle->setChecked(false);
        QVERIFY(f.assumptions()->isHidden());
        QVERIFY(!f.import()->isEnabled());
    }

    void theDialogFitsTheScreen() {
        Fixture f({QStringLiteral("A1  bed level read from the drawing"), QStringLiteral("R1  steady drawdown")});
        f.showSettled();
        const QRect screen = f.dialog.screen()->availableGeometry();
        QVERIFY2(f.dialog.width() <= screen.width() && f.dialog.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                                .arg(f.dialog.width())
                                .arg(f.dialog.height())
                                .arg(screen.width())
                                .arg(screen.height())));
        // Maps the button's bottom edge into the dialog's coordinates, to check that Import is not
        // cut off below when the dialog is limited to the screen.
        QVERIFY(f.import()->mapTo(&f.dialog, QPoint(0, f.import()->height())).y() <= f.dialog.height());
    }

    // A click on an assumption's text ticks and unticks it; one on its box ticks it once.
    void aClickOnTheTextTicksTheAssumption() {
        Fixture f({QStringLiteral("A1  bed level read from the drawing"), QStringLiteral("R1  steady drawdown")});
        f.showSettled();
        QListWidget *list = f.assumptions();
        for (int row : {0, 1}) {
            QListWidgetItem *item = list->item(row);
            const QRect rect = list->visualItemRect(item);
            // A point 20 pixels in from the right edge lies on the row well away from the check
            // box at its left.
            const QPoint text(rect.right() - 20, rect.center().y());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, text);
            QCOMPARE(item->checkState(), Qt::Checked);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, text);
            QCOMPARE(item->checkState(), Qt::Unchecked);

            // Asks the style where it puts the check box, using an option that describes the row,
            // so that the click does not depend on pixel offsets of one platform.
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.rect = rect;
            option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            option.text = item->text();
            const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
            // One click must leave the row ticked. If the view's own handling of the box and the
            // handling of text clicks both acted, the second would undo the first.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
            QCOMPARE(item->checkState(), Qt::Checked);
        }
        QVERIFY(f.import()->isEnabled());
    }

    // The file's title in the window title: one line, cut when long, none when empty.
    void titleIsOneLine() {
        const QString prefix = QStringLiteral("New from AI description: ");
        // A line break becomes a space, and a title of blanks counts as empty. The 150 letters are
        // cut to 99 plus an ellipsis, 100 characters in all.
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Bank"), prefix + QStringLiteral("Bank")},
            {QString(), QStringLiteral("New from AI description")},
            {QStringLiteral(" \n "), QStringLiteral("New from AI description")},
            {QStringLiteral(" Mill <b>Lane</b>\nsection B "), prefix + QStringLiteral("Mill <b>Lane</b> section B")},
            {QString(150, QLatin1Char('x')), prefix + QString(99, QLatin1Char('x')) + QChar(0x2026)},
        };
        for (const auto &[title, shown] : rows) {
            TmdReviewDialog dialog(nullptr, title, {}, {}, {}, {});
            QCOMPARE(dialog.windowTitle(), shown);
        }
    }

    void withoutAssumptionsImportIsEnabledAtOnce() {
        Fixture f;
        auto *toggle = f.dialog.findChild<QToolButton *>(QStringLiteral("tmdReviewAssumptionsToggle"));
        QCOMPARE(toggle->text(), QStringLiteral("Assumptions made by the AI (0)"));
        QVERIFY(!toggle->isEnabled());
        QVERIFY(f.assumptions()->isHidden());
        QVERIFY(f.import()->isEnabled());
        QVERIFY(f.confirm()->isHidden());
        f.dialog.show();
        QTest::mouseClick(f.import(), Qt::LeftButton);
        QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    }

    void cancelAndEscapeReject() {
        for (bool escape : {false, true}) {
            Fixture f;
            // A new dialog's result is 0, the same as Rejected, so without this the check below
            // would pass even if nothing had been rejected.
            f.dialog.setResult(-1);
            f.dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
            if (escape) {
                QTest::keyClick(&f.dialog, Qt::Key_Escape);
            } else {
                auto buttons = f.dialog.findChildren<QPushButton *>();
                QPushButton *cancel = nullptr;
                // Takes the last push button that is not Import, which relies on the dialog having
                // just these two; the assumptions toggle is a QToolButton and is not in the list.
                for (QPushButton *b : buttons)
                    if (b != f.import())
                        cancel = b;
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
            QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
            QVERIFY(!f.dialog.isVisible());
        }
    }

private:
    PrivateSettings settings_;
};

QTEST_MAIN(TstTmdReview)
#include "tst_tmdreview.moc"
