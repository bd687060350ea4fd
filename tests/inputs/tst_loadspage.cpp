// The Loads page without a window: its widgets in order, the live-load table typed, added to,
// deleted from, pasted into and copied, and the seismic coefficients, each edit with its undo step.
#include "../widgets/TestSettings.h"

#include "document/ProjectDocument.h"
#include "inputs/CoordinateTables.h"
#include "inputs/LoadsPage.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

using Loads = std::vector<std::array<double, 3>>;

// What the window would do: edits are signalled and recorded for real, help links and the Delete
// button's rule are noted.
class Services : public tarvelo::LoadsPageServices {
public:
    // The document is kept by reference, so it has to outlive this object; Fixture sees to that by
    // declaring document before services.
    explicit Services(tarvelo::ProjectDocument &document) : document_(document) {}

    // These only count calls. A test compares the count to show that an accepted edit redraws once
    // and a refused one not at all.
    void updateCanvasFromInputs() override { ++redraws; }
    void redrawKeepingResults() override { ++redrawsKeepingResults; }
    void onDrawLiveLoadClicked() override { ++drawStarts; }
    // As the window: the views stand aside while the page's own edit is signalled.
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        // Noted before the signal goes out, so a test can check which parts the page named for its
        // edit.
        committedParts = parts;
        {
            // While the flag is up, Fixture's loadsChanged slot returns at once. Without it the
            // table would be refilled in the middle of the page's own edit, and a cell typed as "
            // 7.5 " would lose the text that typingACell expects to find. The inner braces drop
            // the flag before the snapshot is pushed.
            const QScopedValueRollback guard(notifyingOwnEdit, true);
            document_.notifyChanged(parts);
        }
        document_.pushSnapshotIfChanged(stepName);
    }
    void pushSnapshotIfChanged(const QString &stepName) override { document_.pushSnapshotIfChanged(stepName); }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        statusKind = kind;
        status = text;
    }
    void clearStatus() override { status.clear(); }
    // Called through a const method, which is why iconNames is mutable. The icon returned is null;
    // only the names and the order in which they are asked for matter here.
    QIcon barIcon(const QString &name) const override {
        iconNames << name;
        return {};
    }
    // The label's text is read at the moment of the call, so the page must have put the help text
    // into the label beforehand. The object name set here is what widgetsInOrder recognises the
    // link by.
    void helpTopic(QLabel *label, const QString &id, const QString &title) override {
        topics << QStringList{id, title, label->text()};
        label->setObjectName(QStringLiteral("helpLink"));
    }
    // Only notes the pair and leaves the button's enabled state alone. The cast gives null if the
    // view is not a QTableWidget, which the comparison in tableAndFieldSettings would show.
    void greyUntilSelected(QAbstractItemView *table, QPushButton *button, const QString &) override {
        greyedTable = qobject_cast<QTableWidget *>(table);
        greyedButton = button;
    }

    // True only while commitEdit signals the page's own edit; during undo and redo it is false, so
    // the page is refilled then.
    bool notifyingOwnEdit = false;
    int redraws = 0;
    int redrawsKeepingResults = 0;
    int drawStarts = 0;
    tarvelo::ProjectDocument::Parts committedParts;
    tarvelo::StatusKind statusKind = tarvelo::StatusKind::Neutral;
    QString status;
    mutable QStringList iconNames;
    QList<QStringList> topics;
    QTableWidget *greyedTable = nullptr;
    QPushButton *greyedButton = nullptr;

private:
    tarvelo::ProjectDocument &document_;
};

// The page over a document with its undo stack; undo and redo refill the page as the window does.
struct Fixture {
    // Members are built in the order of their declaration, not of this list: services exists
    // before tables, whose two callbacks reach it through this, and page comes last because it is
    // handed the other three.
    Fixture()
        : services(document),
          tables(
              nullptr,
              [this](const QString &stepName) { services.commitEdit(tarvelo::ProjectDocument::Section, stepName); },
              [this](tarvelo::StatusKind kind, const QString &text) { services.reportStatus(kind, text); }),
          page(document, services, tables) {
        document.setUndoStack(&undoStack);
        // The page is the connection's context object, so the slot is dropped when the page goes.
        // Undo and redo arrive here with the flag down and refill both the table and the two spin
        // boxes.
        QObject::connect(&document, &tarvelo::ProjectDocument::loadsChanged, &page, [this] {
            if (services.notifyingOwnEdit)
                return;
            page.refreshLoadsTable();
            page.refreshSeismicFields();
        });
        document.startSingleCase(QStringLiteral("Case 1"));
        // Taken after the case is started, so that starting it does not count as a change. Tests
        // rely on an undo stack that is still empty, as where a refused edit must leave its count
        // at 0.
        document.takeSnapshotBaseline();
    }

    // Loads and points put in as the state undo comes back to.
    void load(const Loads &loads, const std::vector<slope_stability::RegionPoint> &points = {}) {
        // Points are replaced but loads are appended, so this is meant for a fresh fixture. edit()
        // hands out the state before the changes are written to it, hence the refill by hand
        // below.
        tarvelo::ProjectState &project = document.edit();
        project.points = points;
        for (const auto &[start, end, q] : loads)
            project.liveLoads.push_back({start, end, q});
        page.refreshLoadsTable();
        // Makes these loads the state the next edit is compared with. Without it, undoing that
        // edit would go back past them to the empty case.
        document.takeSnapshotBaseline();
    }

    // Copies the loads into plain arrays, so that QCOMPARE can compare whole lists with ==. The
    // doubles must then match exactly, not just nearly.
    Loads loads() const {
        Loads out;
        for (const slope_stability::LiveLoad &load : document.state().liveLoads)
            out.push_back({load.x_start, load.x_end, load.q});
        return out;
    }

    // A cell without an item reads as an empty string, so a missing row fails a comparison instead
    // of crashing the test.
    QString cell(int row, int column) const {
        const QTableWidgetItem *item = page.liveLoadsTable()->item(row, column);
        return item ? item->text() : QString();
    }

    // The text of the topmost step on the stack, whether or not it has been undone; an empty stack
    // gives an empty string.
    QString lastStep() const { return undoStack.count() ? undoStack.text(undoStack.count() - 1) : QString(); }

    // The order of these members matters: they are destroyed from the bottom up, so the page goes
    // before the tables, services and document it was given.
    tarvelo::ProjectDocument document;
    QUndoStack undoStack;
    Services services;
    tarvelo::CoordinateTables tables;
    tarvelo::LoadsPage page;
};

// The widgets of a layout in layout order, nested rows included.
void collectWidgets(const QLayout *layout, QList<QWidget *> &out) {
    // A widget is listed itself and the layout inside it is not entered. Items that are neither a
    // widget nor a layout, such as spacers, are passed over.
    for (int k = 0; k < layout->count(); ++k) {
        QLayoutItem *item = layout->itemAt(k);
        if (item->widget())
            out << item->widget();
        else if (item->layout())
            collectWidgets(item->layout(), out);
    }
}

// Gives class, object name and quoted text, as in QPushButton liveLoadsAdd "Add". Widgets other
// than buttons and labels get empty quotes, and one without an object name leaves two blanks after
// its class, which the expected lists must repeat.
QString describe(const QWidget *widget) {
    QString text;
    if (const auto *button = qobject_cast<const QPushButton *>(widget))
        text = button->text();
    else if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    // All three values go into a single arg() call, so a percent sign in a widget's text is not
    // taken for a further placeholder.
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

} // namespace

// Lets QFETCH and addColumn carry Loads in a QVariant. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Loads)

class TestLoadsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so none of them runs without valid
    // private settings.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void widgetsInOrder_data();
    void widgetsInOrder();
    void tableAndFieldSettings();
    void helpTopicsAndIcons();
    void addLoad_data();
    void addLoad();
    void typingACell_data();
    void typingACell();
    void deleteLoad();
    void drawStartsTheEditorsTool();
    void seismicCoefficients_data();
    void seismicCoefficients();
    void seismicFieldsRefuseWhatIsNoNumber();
    void pasteAndCopy();

private:
    // A member of the test object, so it is in place before initTestCase and lasts until after the
    // last test.
    PrivateSettings settings_;
};

void TestLoadsPage::widgetsInOrder_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("widgets");
    QTest::newRow("live loads") << "liveLoadsGroup"
                                << "Live loads (surcharge)"
                                << QStringList{"QTableWidget liveLoadsTable \"\"", "QPushButton liveLoadsAdd \"Add\"",
                                               "QPushButton drawLiveLoadButton \"Draw\"",
                                               "QPushButton liveLoadsDelete \"Delete\"", "QLabel helpLink"};
    // The two captions have no object name, hence the double blank after QLabel.
    QTest::newRow("seismic") << "seismicGroup"
                             << "Seismic load (pseudo-static)"
                             << QStringList{"QLabel  \"kh (horizontal)\"", "QDoubleSpinBox khSpin \"\"",
                                            "QLabel  \"kv (vertical)\"", "QDoubleSpinBox kvSpin \"\"",
                                            "QLabel helpLink"};
}

void TestLoadsPage::widgetsInOrder() {
    QFETCH(QString, group);
    QFETCH(QString, title);
    QFETCH(QStringList, widgets);
    Fixture f;
    // The two groups, in this order, are the page.
    const QList<QGroupBox *> groups = f.page.findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly);
    // Checked before groups is indexed: a failed QCOMPARE returns from the test, so the lines
    // below cannot read past the end. Only direct children are counted, so a box nested in a group
    // would not disturb the number.
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0]->objectName(), QStringLiteral("liveLoadsGroup"));
    QCOMPARE(f.page.layout()->indexOf(groups[0]), 0);
    QCOMPARE(f.page.layout()->indexOf(groups[1]), 1);

    const auto *box = f.page.findChild<QGroupBox *>(group);
    QVERIFY(box);
    QCOMPARE(box->title(), title);
    QList<QWidget *> found;
    collectWidgets(box->layout(), found);
    QStringList described;
    for (const QWidget *widget : found)
        described << describe(widget);
    // The help link's text is the window's; the rest is compared whole.
    for (QString &entry : described) {
        if (entry.startsWith(QStringLiteral("QLabel helpLink")))
            entry = QStringLiteral("QLabel helpLink");
    }
    QCOMPARE(described, widgets);
}

void TestLoadsPage::tableAndFieldSettings() {
    Fixture f;
    QTableWidget *table = f.page.liveLoadsTable();
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 3);
    const QStringList headers{"X start\n(m)", "X end\n(m)", "q\n(kPa)"};
    const QStringList tips{"X start (m)", "X end (m)", "q, the surcharge (kPa)"};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(table->horizontalHeaderItem(c)->text(), headers[c]);
        QCOMPARE(table->horizontalHeaderItem(c)->toolTip(), tips[c]);
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(c), QHeaderView::Stretch);
        // Each column is checked on its own, since the delegate is looked up by column and one
        // could be left with the default.
        QVERIFY(dynamic_cast<tarvelo::UnchangedNumberDelegate *>(table->itemDelegateForColumn(c)));
    }
    QCOMPARE(table->minimumHeight(), 100);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    // Delete waits for a selected row by the window's rule.
    QCOMPARE(f.services.greyedTable, table);
    QCOMPARE(f.services.greyedButton, f.page.findChild<QPushButton *>(QStringLiteral("liveLoadsDelete")));

    // Both fields must have the same settings. setValue here is not followed by editingFinished,
    // so this tests the field alone and not what gets recorded.
    for (QDoubleSpinBox *spin : {f.page.khSpin(), f.page.kvSpin()}) {
        QCOMPARE(spin->minimum(), -1.0);
        QCOMPARE(spin->maximum(), 1.0);
        QCOMPARE(spin->decimals(), 3);
        QCOMPARE(spin->singleStep(), 0.01);
        QCOMPARE(spin->value(), 0.0);
        QCOMPARE(spin->text(), QStringLiteral("0.000"));
        spin->setValue(-0.25);
        QCOMPARE(spin->text(), QStringLiteral("-0.250"));
        spin->setValue(1.5); // beyond the range: held at its end
        QCOMPARE(spin->value(), 1.0);
    }
}

void TestLoadsPage::helpTopicsAndIcons() {
    Fixture f;
    // The size comes first because the entries are then read by index.
    QCOMPARE(f.services.topics.size(), 2);
    QCOMPARE(f.services.topics[0],
             (QStringList{"live-loads", "Live loads (surcharge)",
                          "A uniform vertical surcharge (traffic, a building, stockpiled material, etc.) applied over "
                          "the ground surface between X Start and X End. Shown as a hatched band above the ground on "
                          "the section."}));
    QCOMPARE(
        f.services.topics[1],
        (QStringList{"seismic", "Seismic coefficients kh and kv",
                     "Typical kh is 0.1-0.2 for design-level seismic loading. kv is positive downward; often left "
                     "at 0 or set to about half of kh. 0.0 for both means no seismic load; this is the default."}));
    // The order is that of the requests, and it matches the buttons from left to right: Add, Draw,
    // Delete.
    QCOMPARE(f.services.iconNames, (QStringList{"add", "live-load", "delete"}));
}

void TestLoadsPage::addLoad_data() {
    QTest::addColumn<std::vector<slope_stability::RegionPoint>>("points");
    QTest::addColumn<Loads>("added");
    // The points span x = 10 to 60, a width of 50, of which 30% is 15, so the load runs from 10 to
    // 25 with q = 10. The rightmost point is listed first, so taking the first and last point as
    // the limits would fail.
    QTest::newRow("over the first 30% of the section")
        << std::vector<slope_stability::RegionPoint>{{1, 60, 0}, {2, 10, 5}, {3, 35, 8}} << Loads{{10, 25, 10}};
    // With no points there is no width to take a share of, and the load falls back to 0 to 5 with
    // the same q of 10.
    QTest::newRow("empty section") << std::vector<slope_stability::RegionPoint>{} << Loads{{0, 5, 10}};
}

void TestLoadsPage::addLoad() {
    QFETCH(std::vector<slope_stability::RegionPoint>, points);
    QFETCH(Loads, added);
    Fixture f;
    f.load({}, points);
    f.page.findChild<QPushButton *>(QStringLiteral("liveLoadsAdd"))->click();
    QCOMPARE(f.loads(), added);
    QCOMPARE(f.page.liveLoadsTable()->rowCount(), 1);
    QCOMPARE(f.cell(0, 2), QStringLiteral("10.000"));
    QCOMPARE(f.services.redraws, 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Add Live Load"));
    // Only the Loads flag is required; other parts may be named along with it.
    QVERIFY(f.services.committedParts.testFlag(tarvelo::ProjectDocument::Loads));
    // Undo changes the document, and the fixture's slot then empties the table. Both are checked,
    // since either could go wrong alone.
    f.undoStack.undo();
    QVERIFY(f.loads().empty());
    QCOMPARE(f.page.liveLoadsTable()->rowCount(), 0);
}

void TestLoadsPage::typingACell_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Loads>("after");   // the loads after the edit (the same when refused)
    QTest::addColumn<QString>("shown"); // what the cell shows afterwards
    QTest::addColumn<QString>("status");
    // A refused edit leaves this load, and its cell goes back to the document's value with three
    // decimals, such as 10.000 for q. An accepted one keeps the text as typed.
    const Loads before{{2, 8, 10}};
    const QString notANumber = QStringLiteral("Live load values must be numbers.");
    QTest::newRow("q with blanks") << 2 << " 7.5 " << Loads{{2, 8, 7.5}} << " 7.5 " << QString();
    QTest::newRow("negative q") << 2 << "-3" << Loads{{2, 8, -3}} << "-3" << QString();
    // A start of 12 beyond the end of 8 is stored as typed. The ends are not swapped here, unlike
    // in a paste.
    QTest::newRow("start right of the end") << 0 << "12" << Loads{{12, 8, 10}} << "12" << QString();
    QTest::newRow("end") << 1 << "1e3" << Loads{{2, 1000, 10}} << "1e3" << QString();
    QTest::newRow("letters") << 2 << "ten" << before << "10.000" << notANumber;
    QTest::newRow("empty") << 2 << "" << before << "10.000" << notANumber;
    // A comma gets an extra sentence naming the decimal separator, as the user may have meant 2.5.
    // Plain letters get only the general message.
    QTest::newRow("decimal comma") << 0 << "2,5" << before << "2.000"
                                   << notANumber +
                                          " \"2,5\" is not a number here, where the decimal separator is \".\".";
    QTest::newRow("group separator") << 1 << "3,500" << before << "8.000"
                                     << notANumber +
                                            " \"3,500\" is not a number here, where the decimal separator is \".\".";
    QTest::newRow("letters after digits") << 2 << "20abc" << before << "10.000" << notANumber;
    QTest::newRow("grouped") << 0 << "1,234.5" << before << "2.000"
                             << notANumber + " \"1,234.5\" is not a number here, where the decimal separator is \".\".";
    QTest::newRow("nan") << 2 << "nan" << before << "10.000" << notANumber;
    QTest::newRow("inf") << 0 << "inf" << before << "2.000" << notANumber;
    QTest::newRow("-inf") << 1 << "-inf" << before << "8.000" << notANumber;
    // Written like a number but beyond what a double can hold, so the message says so.
    QTest::newRow("too large to read") << 2 << "1e999" << before << "10.000"
                                       << notANumber + " \"1e999\" is too large a number.";
    // 2e7 is a finite number, but it exceeds the limit of 10000000 that applies to the ends.
    QTest::newRow("end beyond any section")
        << 1 << "2e7" << before << "8.000" << QStringLiteral("Live load ends must lie within ±10000000 m.");
}

void TestLoadsPage::typingACell() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(Loads, after);
    QFETCH(QString, shown);
    QFETCH(QString, status);
    Fixture f;
    f.load({{2, 8, 10}});
    // Put there so that an accepted edit has to clear the old message and a refused one has to
    // replace it; starting from an empty status would not show the clearing.
    f.services.status = QStringLiteral("an earlier message");
    // Setting the item's text makes the table report a changed cell, as finishing an editor does.
    // The page's handler has run by the time the call returns.
    f.page.liveLoadsTable()->item(0, column)->setText(typed);
    QCOMPARE(f.loads(), after);
    QCOMPARE(f.cell(0, column), shown);
    // An empty status column marks the rows that are to be accepted.
    const bool refused = !status.isEmpty();
    QCOMPARE(f.services.status, refused ? status : QString());
    if (refused) {
        QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Error);
        // A refusal must leave no trace: putting the old text back into the cell changes the item
        // again, and that must not be recorded or redrawn as an edit.
        QCOMPARE(f.undoStack.count(), 0);
        QCOMPARE(f.services.redraws, 0);
        return;
    }
    QCOMPARE(f.services.redraws, 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Edit Live Load"));
    f.undoStack.undo();
    QCOMPARE(f.loads(), (Loads{{2, 8, 10}}));
    // The row is filled again from the document.
    QCOMPARE((QStringList{f.cell(0, 0), f.cell(0, 1), f.cell(0, 2)}), (QStringList{"2.000", "8.000", "10.000"}));
}

void TestLoadsPage::deleteLoad() {
    Fixture f;
    f.load({{1, 2, 3}, {4, 5, 6}});
    auto *remove = f.page.findChild<QPushButton *>(QStringLiteral("liveLoadsDelete"));
    remove->setEnabled(true); // the window's rule would grey it; the handler has its own check
    // Nothing is selected yet, so the click must end in an error and leave both loads and the undo
    // stack as they were.
    remove->click();
    QCOMPARE(f.services.status, QStringLiteral("Select a load row to delete first."));
    QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Error);
    QCOMPARE(f.loads().size(), std::size_t(2));
    QCOMPARE(f.undoStack.count(), 0);

    f.page.liveLoadsTable()->selectRow(0);
    remove->click();
    QCOMPARE(f.loads(), (Loads{{4, 5, 6}}));
    // The second load has moved up to row 0, which shows that the table was refilled and rows
    // still match the loads by position.
    QCOMPARE(f.cell(0, 0), QStringLiteral("4.000"));
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Live Load"));
    f.undoStack.undo();
    QCOMPARE(f.loads(), (Loads{{1, 2, 3}, {4, 5, 6}}));
    QCOMPARE(f.page.liveLoadsTable()->rowCount(), 2);
}

void TestLoadsPage::drawStartsTheEditorsTool() {
    Fixture f;
    f.page.drawLiveLoadButton()->click();
    // The page only passes the click on. No load exists until one is drawn, so there must be no
    // undo step.
    QCOMPARE(f.services.drawStarts, 1);
    QCOMPARE(f.undoStack.count(), 0);
}

void TestLoadsPage::seismicCoefficients_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    // The values fit the field's range of -1 to 1 and its three decimals. A finer one would be
    // rounded by the spin box and would not match what is recorded.
    QTest::newRow("kh") << "khSpin" << 0.15;
    QTest::newRow("kv, negative") << "kvSpin" << -0.075;
    QTest::newRow("kh at the bottom of its range") << "khSpin" << -1.0;
}

void TestLoadsPage::seismicCoefficients() {
    QFETCH(QString, field);
    QFETCH(double, value);
    Fixture f;
    auto *spin = f.page.findChild<QDoubleSpinBox *>(field);
    // Reads the document afresh at each call, so the same lambda serves before the edit, after it
    // and after undo.
    const auto held = [&f, &field] {
        return field == QLatin1String("khSpin") ? f.document.state().seismic.kh : f.document.state().seismic.kv;
    };
    // A change is recorded when the edit is finished, not on each step.
    spin->setValue(value);
    QCOMPARE(held(), 0.0);
    QCOMPARE(f.undoStack.count(), 0);
    // Stands in for Enter or loss of focus, which make a spin box send this signal.
    Q_EMIT spin->editingFinished();
    QCOMPARE(held(), value);
    QCOMPARE(f.lastStep(), QStringLiteral("Edit parameters"));
    QCOMPARE(f.services.redraws, 1);
    // Finished again without a change: no step.
    Q_EMIT spin->editingFinished();
    QCOMPARE(f.undoStack.count(), 1);
    QCOMPARE(f.services.redraws, 1);
    f.undoStack.undo();
    QCOMPARE(held(), 0.0);
    QCOMPARE(spin->value(), 0.0);
    // This works only if refilling the fields during undo recorded nothing: pushing a step onto a
    // QUndoStack discards the steps that were undone.
    f.undoStack.redo();
    QCOMPARE(spin->value(), value);
}

void TestLoadsPage::seismicFieldsRefuseWhatIsNoNumber() {
    Fixture f;
    QDoubleSpinBox *kh = f.page.khSpin();
    kh->setValue(0.2);
    // Records 0.2 as the one step on the stack, so the count of 1 after the loop means that none
    // of the refused texts added another.
    Q_EMIT kh->editingFinished();
    // Selecting everything first makes the keys replace the old text, and Enter finishes the edit.
    // Real key events are needed, because setValue would bypass the field's check of the text.
    const auto type = [kh](const QString &text) {
        kh->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(kh, text);
        QTest::keyClick(kh, Qt::Key_Enter);
    };
    // The minus of "-inf" is a possible start of a valid number here, since the range goes down to
    // -1, so that text can be turned away later than the others.
    for (const char *typed : {"nan", "inf", "-inf", "abc"}) {
        type(QString::fromLatin1(typed));
        QCOMPARE(kh->value(), 0.2);
        QCOMPARE(f.document.state().seismic.kh, 0.2);
    }
    QCOMPARE(f.undoStack.count(), 1);
    // Nothing beyond the range gets in; what the field holds is what is recorded.
    type(QStringLiteral("1.5"));
    QVERIFY(kh->value() >= -1.0 && kh->value() <= 1.0);
    QCOMPARE(f.document.state().seismic.kh, kh->value());
}

void TestLoadsPage::pasteAndCopy() {
    Fixture f;
    f.load({{1, 2, 3}});
    // The entry ties the page's table to its title and column count, and both paste and copy below
    // work from it.
    const tarvelo::CoordinateTables::XYTable *entry = f.tables.xyTableFor(f.page.liveLoadsTable());
    QVERIFY(entry);
    QCOMPARE(entry->title, QStringLiteral("Live loads"));
    QCOMPARE(entry->columns, 3);
    // Ends in either order; a line with a needed number missing or not finite is left out.
    QApplication::clipboard()->setText(QStringLiteral("10, 2, 15\r\n20;30;-5\n4 5\n6 7 nan\n"));
    bool replaceAllowed = false;
    QString summary;
    // Has to be set before pasteIntoTable, which blocks in a modal dialog. The timer fires in that
    // dialog's event loop, where the lambda can read it, choose and accept.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Copied while the dialog is still open, as it may be gone once pasteIntoTable returns.
        summary = dialog->findChild<QLabel *>(QStringLiteral("pasteSummary"))->text();
        auto *replace = dialog->findChild<QRadioButton *>(QStringLiteral("replace"));
        replaceAllowed = replace->isEnabled();
        replace->setChecked(true);
        dialog->accept();
    });
    f.tables.pasteIntoTable(*entry);
    QVERIFY(replaceAllowed);
    QVERIFY(summary.startsWith(QStringLiteral("2 row(s) of 3 number(s) read.")));
    QVERIFY(summary.contains(QStringLiteral("line 3: \"4 5\"")));
    QVERIFY(summary.contains(QStringLiteral("line 4: \"6 7 nan\"")));
    QCOMPARE(f.loads(), (Loads{{2, 10, 15}, {20, 30, -5}}));
    QCOMPARE(f.page.liveLoadsTable()->rowCount(), 2);
    // The whole paste is one edit: one redraw and one undo step, however many rows it brings.
    QCOMPARE(f.services.redraws, 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Paste Coordinates"));
    f.undoStack.undo();
    QCOMPARE(f.loads(), (Loads{{1, 2, 3}}));

    // Appending keeps the rows there.
    QApplication::clipboard()->setText(QStringLiteral("0.5\t0.25\t1\n"));
    // Accepts without touching the choice, so this also shows that appending is the default.
    QTimer::singleShot(0, this, [] { qobject_cast<QDialog *>(QApplication::activeModalWidget())->accept(); });
    f.tables.pasteIntoTable(*entry);
    // The pasted ends 0.5 and 0.25 are put in ascending order, and the row goes after the one
    // already there.
    QCOMPARE(f.loads(), (Loads{{1, 2, 3}, {0.25, 0.5, 1}}));

    // With no row selected all rows are copied, tab-separated under a heading line. Numbers come
    // out without padding, 1 and not 1.000 as in the cells.
    f.tables.copyTableRows(*entry);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("X start (m)\tX end (m)\tq (kPa)\n1\t2\t3\n0.25\t0.5\t1\n"));
    // With a row selected only that row is copied, still under the heading line.
    f.page.liveLoadsTable()->selectRow(1);
    f.tables.copyTableRows(*entry);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("X start (m)\tX end (m)\tq (kPa)\n0.25\t0.5\t1\n"));
}

// Supplies a main() that creates the QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestLoadsPage)
#include "tst_loadspage.moc"
