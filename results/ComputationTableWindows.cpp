/*
 * Builds the modeless windows that show a finished Bishop or GLE table and connects the Results
 * page's button and choice to them. A click computes the chosen table afresh; a table that is not
 * valid ends in a warning box with its message, a valid one goes to its window builder. The
 * builders turn the numbers into cell texts and keep no reference to the table, so it may go out
 * of scope while the window stays open. Both put their window together with the same helpers,
 * which append to one vertical layout: the order of the calls is the order on screen from top to
 * bottom.
 */
#include "results/ComputationTableWindows.h"

#include "document/ProjectDocument.h"
#include "inputs/ResultsPage.h"
#include "results/ComputationTables.h"
#include "results/SliceForces.h"
#include "results/TableTextCopy.h"
#include "widgets/Preferences.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tarvelo {

namespace {

QString translated(const char *text) {
    // Free functions have no tr() of their own, so the context is spelled out. It is the one that
    // tr() uses inside ComputationTableWindows; under another name the lookup would fall back to
    // the source text.
    return QCoreApplication::translate("tarvelo::ComputationTableWindows", text);
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// The caller gets a window that destroys itself on closing, so the pointer must not be kept past
// that without a guard. The vertical layout is set here because the other helpers reach it through
// dialog->layout() and do not test for null.
QDialog *newTableDialog(QWidget *parent, const QString &objectName, const QString &title, int width, int height) {
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->resize(width, height);
    new QVBoxLayout(dialog);
    return dialog;
}

QLabel *addLabel(QDialog *dialog, const QString &objectName, const QString &text, const QString &style) {
    auto *label = new QLabel(text, dialog);
    label->setObjectName(objectName);
    // Without this, QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    dialog->layout()->addWidget(label);
    return label;
}

QLabel *addHint(QDialog *dialog, const QString &text, const HintRegistrar &registerHint) {
    QLabel *hint = addLabel(dialog, QStringLiteral("hint"), text, QString());
    hint->setWordWrap(true);
    // The registrar is optional: calling an empty std::function would throw
    // std::bad_function_call.
    if (registerHint)
        registerHint(hint);
    return hint;
}

QTableWidget *addTable(QDialog *dialog, int rows, const QStringList &headings) {
    auto *table = new QTableWidget(rows, int(headings.size()), dialog);
    table->setObjectName(QStringLiteral("computationTable"));
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    copySelectionAsText(table);
    dialog->layout()->addWidget(table);
    return table;
}

// The soil's W beside the slice-force W, which adds kv W and the surcharge's vertical part.
void explainWeightHeading(QTableWidget *table, int column) {
    // The heading item exists once addTable has set the labels, so this has to run after it. A
    // column outside the table gives null and is passed over.
    if (QTableWidgetItem *heading = table->horizontalHeaderItem(column))
        heading->setToolTip(translated("The soil's weight alone. The slice forces' W (free-body diagram, "
                                       "\"Copy all slices\") also holds kv W and the surcharge's vertical part."));
}

// The table takes ownership of the new item and deletes whatever the cell held before. The item is
// returned so that the caller can style it further, as the SUM row does.
QTableWidgetItem *setCell(QTableWidget *table, int row, int column, const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, column, item);
    return item;
}

void addCloseRow(QDialog *dialog) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *close = new QPushButton(translated("Close"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    row->addWidget(close);
    // QLayout itself has no addLayout, hence the cast, which holds because newTableDialog installs
    // a QVBoxLayout. The row is created without a parent and is owned by the layout from here on.
    // Called last, so that the button ends up at the bottom.
    static_cast<QVBoxLayout *>(dialog->layout())->addLayout(row);
}

void warnNoTable(QWidget *window, const QString &title, const QString &failure) {
    QMessageBox box(QMessageBox::Warning, title,
                    failure.isEmpty() ? QStringLiteral("Could not build the table.") : failure, QMessageBox::Ok,
                    window);
    box.setObjectName(QStringLiteral("noTableBox"));
    box.setTextFormat(Qt::PlainText); // the reason may quote a name
    // Blocks until the user answers, which lets the box live on the stack.
    box.exec();
}

} // namespace

QString bishopWidthText(double width) {
    // Two fixed decimals would turn a width of 0.0034 into 0.00; here it reads 0.0034, and 0.00004
    // reads 4e-05. An exact zero takes the other path and stays 0.00.
    if (width != 0.0 && std::abs(width) < 0.005)
        return QString::number(width, 'g', 2);
    return fixed(width, 2);
}

QDialog *openBishopTableDialog(QWidget *parent, const BishopTable &table, const HintRegistrar &registerHint) {
    QDialog *dialog = newTableDialog(parent, QStringLiteral("bishopTableDialog"),
                                     translated("Simplified Bishop: computation table"), 1100, 560);

    addLabel(dialog, QStringLiteral("formula"),
             QStringList{QStringLiteral("FS = [ SUM( (c'b + (W' - u b) tan phi') R / m_alpha ) + SUM( T arm ) ] / "
                                        "SUM( M_drive ),   m_alpha = cos alpha + sin alpha tan phi' / F"),
                         QStringLiteral("W' = W + kv W + D sin(omega) - T sin(theta);   M_drive = (W + kv W) x + kh "
                                        "W e + D d + M_water + H_crack arm - T arm  (moments about the centre, kN "
                                        "m/m)"),
                         QStringLiteral("Final trial: F = %1").arg(fixed(table.fs, fsDecimalsPreference()))}
                 .join(QLatin1Char('\n')),
             QStringLiteral("font-family: monospace;"));

    const int n = int(table.rows.size());
    // One row more than there are slices: row n, the last, takes the sums.
    QTableWidget *grid = addTable(
        dialog, n + 1,
        {QStringLiteral("Slice"), QStringLiteral("b (m)"), QStringLiteral("W (kN/m)"), QStringLiteral("W' (kN/m)"),
         QStringLiteral("alpha (deg)"), QStringLiteral("c' (kPa)"), QStringLiteral("phi' (deg)"),
         QStringLiteral("u (kPa)"), QStringLiteral("c'b+(W'-ub)tan(phi')"), QStringLiteral("m_alpha"),
         QStringLiteral("R (m)"), QStringLiteral("x R / m_alpha"), QStringLiteral("M_drive")});
    explainWeightHeading(grid, 2);
    for (int r = 0; r < n; ++r) {
        const BishopRow &row = table.rows[std::size_t(r)];
        // The position in this list is the column, so it must follow the headings above entry for
        // entry. m_alpha and R get three decimals, the other decimals two.
        const QStringList cells{QString::number(row.slice), bishopWidthText(row.width),
                                fixed(row.weight, 2),       fixed(row.verticalForce, 2),
                                fixed(row.alphaDeg, 2),     fixed(row.c, 2),
                                fixed(row.phiDeg, 2),       fixed(row.u, 2),
                                fixed(row.numerator, 2),    fixed(row.mAlpha, 3),
                                fixed(row.arm, 3),          fixed(row.resisting, 2),
                                fixed(row.driving, 2)};
        for (int c = 0; c < cells.size(); ++c)
            setCell(grid, r, c, cells[c]);
    }
    // item->font() returns a copy, so the changed font has to be set back.
    const auto bold = [](QTableWidgetItem *item) {
        QFont font = item->font();
        font.setWeight(QFont::Bold);
        item->setFont(font);
    };
    bold(setCell(grid, n, 0, QStringLiteral("SUM")));
    // Columns 11 and 12 are the resisting and driving moments. The totals come from the unrounded
    // sums, so they can differ in the last digit from adding up the cells: three terms of 0.333
    // show as 0.33 each, yet their sum shows as 1.00.
    bold(setCell(grid, n, 11, fixed(table.sumResisting, 2)));
    bold(setCell(grid, n, 12, fixed(table.sumDriving, 2)));
    // Widths are measured from the contents, so this follows the last cell, the sums included.
    grid->resizeColumnsToContents();

    addLabel(dialog, QStringLiteral("summary"), bishopTableSummary(table).join(QLatin1Char('\n')),
             QStringLiteral("font-weight: bold;"));
    addHint(dialog,
            translated("Laid out after EM 1110-2-1902 Figure F-11, with the solver's own terms: the surface load "
                       "and ponded water in W' and M_drive, seismic, crack and reinforcement where the section has "
                       "them, and each slice's own arm R. m_alpha uses the CONVERGED F, so (A + B) / C reproduces it "
                       "to four places. Included in the exported PDF report."),
            registerHint);
    addCloseRow(dialog);
    dialog->show();
    return dialog;
}

QDialog *openGleTableDialog(QWidget *parent, const GleTable &table, const HintRegistrar &registerHint) {
    QDialog *dialog = newTableDialog(parent, QStringLiteral("gleTableDialog"),
                                     QStringLiteral("%1: Computation Table").arg(table.method), 1180, 600);

    addLabel(dialog, QStringLiteral("head"),
             QStringLiteral("Method: %1\n").arg(table.method) + gleTableHeadLines(table).join(QLatin1Char('\n')),
             QStringLiteral("font-family: monospace;"));

    const int n = int(table.rows.size());
    QTableWidget *grid =
        addTable(dialog, n,
                 {QStringLiteral("Slice"), QStringLiteral("b (m)"), QStringLiteral("W (kN/m)"),
                  QStringLiteral("alpha (deg)"), QStringLiteral("dL (m)"), QStringLiteral("c' (kPa)"),
                  QStringLiteral("phi' (deg)"), QStringLiteral("u (kPa)"), QStringLiteral("E_L"), QStringLiteral("E_R"),
                  QStringLiteral("X_L"), QStringLiteral("X_R"), QStringLiteral("m_alpha"), QStringLiteral("N (kN/m)"),
                  QStringLiteral("mob. shear"), QStringLiteral("A crack (kN/m)"), QStringLiteral("T (kN/m)")});
    explainWeightHeading(grid, 2);
    // Columns 15 and 16 are the last two headings above; inserting a column before them means
    // moving both indices and the order of the values below.
    if (QTableWidgetItem *crack = grid->horizontalHeaderItem(15))
        crack->setToolTip(translated("The water thrust in the tension crack, on the crack face where E is 0."));
    if (QTableWidgetItem *anchor = grid->horizontalHeaderItem(16))
        anchor->setToolTip(translated("The reinforcement as the force sums apply it: a fixed force whole, one "
                                      "mobilised with F by its horizontal part over F."));
    // Interslice forces that are rounding noise against the largest one read as 0, not as -0.00.
    const auto [largestE, largestX] = interslicesScale(table.rows);
    // With a largest force of 500 kN/m the limit is 5e-7, so -2e-10 becomes 0 and prints as 0.00.
    // If all forces of a kind are 0, the limit is 0 too and nothing is replaced.
    const auto noiseless = [](double value, double largest) { return std::abs(value) < 1e-9 * largest ? 0.0 : value; };
    for (int r = 0; r < n; ++r) {
        const GleRow &row = table.rows[std::size_t(r)];
        setCell(grid, r, 0, QString::number(row.slice));
        // The values for columns 1 to 16, in the order of the headings. E is measured against the
        // largest E and X against the largest X, because the shear forces can be far smaller than
        // the normal ones.
        const double values[] = {row.width,
                                 row.weight,
                                 row.alphaDeg,
                                 row.baseLength,
                                 row.c,
                                 row.phiDeg,
                                 row.u,
                                 noiseless(row.EL, largestE),
                                 noiseless(row.ER, largestE),
                                 noiseless(row.XL, largestX),
                                 noiseless(row.XR, largestX),
                                 row.mAlpha,
                                 row.N,
                                 row.shearMobilised,
                                 row.crackWaterThrust,
                                 row.reinforcement};
        int column = 1;
        for (double value : values)
            setCell(grid, r, column++, fixed(value, 2));
    }
    grid->resizeColumnsToContents();

    addHint(dialog,
            gleBoundaryLines(table).join(QLatin1Char(' ')) +
                QStringLiteral("\n\nSpencer and Morgenstern-Price cannot be worked by hand: they iterate on F and "
                               "lambda together, and each slice's interslice forces depend on its neighbour's. This "
                               "table is an audit of the converged state, not a procedure to follow."),
            registerHint);
    addCloseRow(dialog);
    dialog->show();
    return dialog;
}

ComputationTableWindows::ComputationTableWindows(AnalysisRuns &runs, ProjectDocument &document, ResultsPage *page,
                                                 QWidget *window, HintRegistrar registerHint, QObject *parent)
    : QObject(parent), runs_(runs), document_(document), page_(page), window_(window),
      registerHint_(std::move(registerHint)) {
    if (page) {
        // With this object as the context, the connections end when either side is destroyed.
        connect(page->viewComputationTableButton(), &QPushButton::clicked, this,
                &ComputationTableWindows::onShowComputationTable);
        connect(page->computationTableCombo(), &QComboBox::currentIndexChanged, this,
                &ComputationTableWindows::onComputationTableChoiceChanged);
    }
}

void ComputationTableWindows::onShowBishopTable() {
    const BishopTable table = computeBishopTable(runs_);
    // A table that is not valid carries a reason instead of results, so it must not reach the
    // window builder.
    if (!table.valid) {
        warnNoTable(window_, tr("Bishop Computation Table"), table.message);
        return;
    }
    openBishopTableDialog(window_, table, registerHint_);
}

void ComputationTableWindows::onShowGleTable() {
    const GleTable table = computeGleTable(runs_);
    if (!table.valid) {
        warnNoTable(window_, tr("Spencer / Morgenstern-Price Table"), table.message);
        return;
    }
    openGleTableDialog(window_, table, registerHint_);
}

void ComputationTableWindows::onShowComputationTable() {
    // Index 1 is the Spencer / Morgenstern-Price table; another index, including -1 for no
    // selection, opens the Bishop one. page_ turns null when the page is destroyed, which leads to
    // the Bishop table as well.
    if (page_ && page_->computationTableCombo()->currentIndex() == 1)
        onShowGleTable();
    else
        onShowBishopTable();
}

void ComputationTableWindows::onComputationTableChoiceChanged(int) {
    // The note needs the page but the undo step does not, so the snapshot is still offered to the
    // document when there is no page.
    if (page_)
        page_->refreshComputationTableNote();
    document_.pushSnapshotIfChanged(QStringLiteral("Change Computation Table"));
}

} // namespace tarvelo
