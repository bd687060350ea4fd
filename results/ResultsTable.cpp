#include "results/ResultsTable.h"

#include "results/FsColourDelegate.h"
#include "results/TableTextCopy.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "widgets/PlainToolTip.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelo {

namespace {

using slope_stability::Method;
using slope_stability::MethodResult;

enum Column { CaseColumn = 0, MethodColumn = 1, FsColumn = 2, NotesColumn = 3, ColumnCount = 4 };

const QColor kBelowOne(0xc0, 0x00, 0x00);
const QColor kRefused(0xa0, 0x00, 0x00);
const QColor kNotApplicable(0x6e, 0x6e, 0x6e);
const QColor kRatioWarning(0xaa, 0x66, 0x00);

// Beyond this M-P/Janbu ratio the interslice assumption, not the soil, decides the answer.
constexpr double kRatioLimit = 2.0;

QString fsText(double fs, int decimals) {
    return QString::number(fs, 'f', decimals);
}

QString fsText(double fs) {
    return fsText(fs, fsDecimalsPreference());
}

QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool positiveNumber(double value) {
    return std::isfinite(value) && value > 0.0;
}

QTableWidgetItem *textCell(const QString &text, const QColor &foreground = QColor()) {
    auto *item = new QTableWidgetItem(text);
    if (foreground.isValid())
        item->setForeground(foreground);
    return item;
}

void makeBold(QTableWidgetItem *item) {
    QFont font = item->font();
    font.setWeight(QFont::Bold);
    item->setFont(font);
}

QTableWidgetItem *fsCell(double fs, int decimals) {
    auto *item = new QTableWidgetItem(fsText(fs, decimals));
    item->setData(Qt::UserRole, fs);
    if (fs < 1.0) {
        item->setForeground(kBelowOne);
        makeBold(item);
    }
    return item;
}

// A corrected Janbu result shows as two rows: the uncorrected F.S., then the corrected one.
bool isJanbuSplit(const MethodResult &result) {
    return !result.note && result.janbu_f0 && result.uncorrected_fs;
}

} // namespace

QTableWidgetItem *makeFsCell(double fs) {
    return fsCell(fs, fsDecimalsPreference());
}

std::optional<double> fsNumberOf(const QTableWidgetItem *item) {
    if (!item)
        return std::nullopt;
    const QVariant data = item->data(Qt::UserRole);
    if (!data.isValid() || data.isNull() || data.typeId() == QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double value = data.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {

// A cell's tool tip as its text: kept (and saved) as it is, shown escaped, since a kept row can come
// from a file.
constexpr int kToolTipTextRole = Qt::UserRole + 1;

void setToolTipText(QTableWidgetItem *item, const QString &text) {
    item->setData(kToolTipTextRole, text);
    item->setToolTip(plainToolTip(text));
}

} // namespace

std::shared_ptr<const ResultItem> resultItemOf(const QTableWidgetItem *item) {
    if (!item)
        return nullptr;
    auto kept = std::make_shared<ResultItem>();
    kept->text = item->text();
    kept->data = item->data(Qt::UserRole);
    kept->toolTip = item->data(kToolTipTextRole).toString();
    const QVariant foreground = item->data(Qt::ForegroundRole);
    if (foreground.isValid())
        kept->foreground = foreground.value<QBrush>().color();
    return kept;
}

QTableWidgetItem *tableItemOf(const ResultItem &kept) {
    auto *item = new QTableWidgetItem(kept.text);
    if (kept.data.isValid())
        item->setData(Qt::UserRole, kept.data);
    if (!kept.toolTip.isEmpty())
        setToolTipText(item, kept.toolTip);
    if (kept.foreground.isValid())
        item->setForeground(kept.foreground);
    if (const std::optional<double> fs = fsNumberOf(item)) {
        item->setText(fsText(*fs));
        if (*fs < 1.0)
            makeBold(item);
    }
    return item;
}

ResultsTable::ResultsTable(QTableWidget *table, ProjectDocument &document, QObject *parent)
    : QObject(parent), table_(table), document_(document) {
    setObjectName(QStringLiteral("resultsTableRows"));
    if (!table_)
        return;
    fsDelegate_ = new FsColourDelegate(table_);
    table_->setItemDelegateForColumn(FsColumn, fsDelegate_);
    // Whole rows are selected, and copied as text with the header to paste every method's F.S.
    // elsewhere.
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    copySelectionAsText(table_);
    connect(table_->model(), &QAbstractItemModel::rowsRemoved, this, &ResultsTable::onRowsRemoved);
    connect(table_->model(), &QAbstractItemModel::rowsRemoved, this, &ResultsTable::refreshDetailsPanel);
    connect(table_->model(), &QAbstractItemModel::rowsInserted, this, &ResultsTable::refreshDetailsPanel);
    connect(table_->model(), &QAbstractItemModel::modelReset, this, &ResultsTable::refreshDetailsPanel);
    // Rows come and go outside a fill too (a case's stored rows put back, a case switched).
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(table_->model(), signal, this, &ResultsTable::fitHeightToRows);
}

void ResultsTable::setDetailsPanel(QWidget *panel) {
    detailsPanel_ = panel;
    refreshDetailsPanel();
}

void ResultsTable::refreshDetailsPanel() {
    if (detailsPanel_ && table_)
        detailsPanel_->setVisible(table_->rowCount() > 0);
}

ResultsTable::~ResultsTable() = default;

QTableWidget *ResultsTable::table() const {
    return table_;
}

void ResultsTable::setCanvas(SlopeCanvas *canvas) {
    canvas_ = canvas;
}

void ResultsTable::setStatusLine(StatusLine *statusLine) {
    statusLine_ = statusLine;
}

void ResultsTable::setAnalysisWarningLabel(QLabel *label) {
    analysisWarningLabel_ = label;
    refreshAnalysisWarnings();
}

void ResultsTable::setCaseStamp(CaseStamp stamp) {
    caseStamp_ = std::move(stamp);
}

bool ResultsTable::polylineSurface() const {
    return document_.state().analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
}

int ResultsTable::receivingCase(const QString &label) const {
    const std::vector<AnalysisCase> &cases = document_.cases();
    if (!label.isEmpty()) {
        for (int k = int(cases.size()) - 1; k >= 0; --k) {
            if (cases[std::size_t(k)].name == label)
                return k;
        }
    }
    const int open = document_.openCaseIndex();
    return open >= 0 && open < int(cases.size()) ? open : -1;
}

void ResultsTable::populateResultsTable(const MethodResults &results, const QString &label, bool append,
                                        const Refusals *refusals) {
    if (!table_)
        return;

    int start = 0;
    if (append) {
        start = table_->rowCount();
    } else {
        for (int row = 0; row < table_->rowCount(); ++row)
            table_->setRowHidden(row, false);
        analysisWarningLines_.clear();
        blockSearchWarning_.clear();
    }
    const auto splits =
        std::count_if(results.begin(), results.end(), [](const auto &entry) { return isJanbuSplit(entry.second); });
    table_->setRowCount(start + int(results.size()) + int(splits));

    // What the Morgenstern-Price answer is compared with: the last usable Janbu value.
    std::optional<double> janbuReference;
    for (const auto &[method, result] : results) {
        if (method != Method::janbu || result.note || !positiveNumber(result.fs))
            continue;
        janbuReference =
            result.uncorrected_fs && positiveNumber(*result.uncorrected_fs) ? *result.uncorrected_fs : result.fs;
    }

    const bool polyline = polylineSurface();
    // Each read of the preference opens the settings: once for the fill.
    const int decimals = fsDecimalsPreference();
    QStringList fillWarnings;
    int row = start;
    const auto setRow = [this, &label](int at, const QString &method, QTableWidgetItem *fs, QTableWidgetItem *note) {
        table_->setItem(at, CaseColumn, textCell(label));
        table_->setItem(at, MethodColumn, textCell(method));
        table_->setItem(at, FsColumn, fs);
        table_->setItem(at, NotesColumn, note);
    };

    for (const auto &[method, result] : results) {
        const QString engineName = fromUtf8(result.name);
        const QString note = result.note ? fromUtf8(*result.note) : QString();

        if (result.note && !result.refusal && polyline && (method == Method::fellenius || method == Method::bishop)) {
            auto *fs = textCell(QStringLiteral("circular only"), kNotApplicable);
            fs->setData(Qt::UserRole, QStringLiteral("notapplicable"));
            setRow(row++, methodDisplayName(method), fs,
                   textCell(QStringLiteral("Not used on a non-circular slip surface: %1").arg(note)));
            continue;
        }

        if (result.note) {
            std::optional<MethodRefusal> refusal;
            if (refusals) {
                const auto found = refusals->find(method);
                if (found != refusals->end())
                    refusal = found->second;
            }
            if (!refusal && result.refusal)
                refusal = MethodRefusal{
                    refusalDisplayName(QString::fromLatin1(slope_stability::gle_refusal_name(*result.refusal))), note};
            if (refusal) {
                auto *fs = textCell(refusal->refusal, kRefused);
                fs->setData(Qt::UserRole, QStringLiteral("refused"));
                setToolTipText(fs, refusal->detail);
                setRow(row++, methodDisplayName(method), fs,
                       textCell(QStringLiteral("No factor of safety: %1").arg(refusal->detail)));
                continue;
            }
            setRow(row++, engineName, textCell(QStringLiteral("No convergence"), kRefused),
                   textCell(QStringLiteral("Did not converge: %1").arg(note)));
            continue;
        }

        if (isJanbuSplit(result)) {
            setRow(row++, QStringLiteral("Janbu Simplified"), fsCell(*result.uncorrected_fs, decimals),
                   textCell(QStringLiteral("uncorrected; this is the one SLOPE/W's Janbu reports")));
            setRow(row++, QStringLiteral("Janbu corrected (f0)"), fsCell(result.fs, decimals),
                   textCell(
                       QStringLiteral("f0=%1 applied to %2")
                           .arg(QString::number(*result.janbu_f0, 'f', 4), fsText(*result.uncorrected_fs, decimals))));
            continue;
        }

        QString text;
        QColor noteColour;
        if (result.lambda) {
            text = QStringLiteral("lambda*=%1").arg(QString::number(*result.lambda, 'f', 4));
            if (method == Method::morgenstern_price && janbuReference) {
                const double ratio = result.fs / *janbuReference;
                text += QStringLiteral("  M-P/Janbu=%1").arg(QString::number(ratio, 'f', 2));
                if (positiveNumber(result.fs) && positiveNumber(*janbuReference) && ratio > kRatioLimit) {
                    const QString warning =
                        QStringLiteral("M-P/Janbu = %1 > %2: interslice assumption dominates on this section; "
                                       "method-of-slices result is unreliable; check geometry/wall")
                            .arg(QString::number(ratio, 'f', 2), QString::number(kRatioLimit, 'f', 1));
                    text += QStringLiteral("  ") + warning;
                    noteColour = kRatioWarning;
                    analysisWarningLines_ << (label.isEmpty() ? warning : label + QStringLiteral(": ") + warning);
                    fillWarnings << warning;
                }
            }
        }
        setRow(row++, engineName, fsCell(result.fs, decimals), textCell(text, noteColour));
    }

    fitColumnsWhenFree();
    refreshAnalysisWarnings();

    const int caseIndex = receivingCase(label);
    if (caseIndex >= 0) {
        std::vector<ResultRow> kept;
        kept.reserve(std::size_t(row - start));
        for (int at = start; at < row; ++at) {
            ResultRow cells;
            for (int column = 0; column < ColumnCount; ++column)
                cells.push_back(resultItemOf(table_->item(at, column)));
            kept.push_back(std::move(cells));
        }
        AnalysisCase &receiving = document_.editCases()[std::size_t(caseIndex)];
        receiving.resultRows = std::move(kept);
        // The warnings are set before the stamp, so that the state the stamp records holds them,
        // and a result the stamp refuses takes them away with it.
        receiving.warnings = fillWarnings;
        const bool callerStamps = openCaseStampHeld_ && caseIndex == document_.openCaseIndex();
        if (!callerStamps && caseStamp_)
            caseStamp_(caseIndex);
        else if (!callerStamps)
            document_.stampCaseResult(caseIndex, std::string());
    }

    Q_EMIT resultsSummaryStale();
}

void ResultsTable::holdColumnFit(bool hold) {
    columnFitHeld_ = hold;
    if (hold || !columnFitPending_)
        return;
    columnFitPending_ = false;
    fitColumns();
}

void ResultsTable::fitColumnsWhenFree() {
    if (columnFitHeld_)
        columnFitPending_ = true;
    else
        fitColumns();
}

void ResultsTable::fitColumns() {
    if (!table_)
        return;
    // The fit measures every F.S. cell: the criteria are read once for all of them.
    if (fsDelegate_)
        fsDelegate_->holdCriteria(fsCriteriaPreference());
    table_->resizeColumnsToContents();
    if (fsDelegate_)
        fsDelegate_->holdCriteria(std::nullopt);
    fitHeightToRows();
}

void ResultsTable::fitHeightToRows() {
    // An empty table is not shown (and one being destroyed empties its model): the next fill fits it.
    if (!table_ || table_->rowCount() == 0)
        return;
    // Every method's row of one case shows without scrolling, on a small screen too: the table
    // asks for that height, and the splitter and the view area under the tabs give it. The rows
    // of further cases (a batch) scroll.
    // The rows of the first case shown (a method may take two: Janbu's corrected value).
    std::optional<QString> firstCase;
    int height = 2 * table_->frameWidth() + table_->horizontalHeader()->sizeHint().height();
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (table_->isRowHidden(row))
            continue;
        const QTableWidgetItem *label = table_->item(row, 0);
        const QString name = label ? label->text() : QString();
        if (!firstCase)
            firstCase = name;
        else if (name != *firstCase)
            break;
        height += table_->rowHeight(row);
    }
    // Room for the horizontal scroll bar, which long notes bring.
    if (table_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        height += table_->horizontalScrollBar()->sizeHint().height();
    if (table_->minimumHeight() == height)
        return;
    table_->setMinimumHeight(height);
    // The layouts above take the new height now: left to a later relayout (any new status text), the
    // rows would be cut off under the splitter until then, and the view would shrink at a stray moment.
    for (QWidget *above = table_->parentWidget(); above; above = above->parentWidget()) {
        above->updateGeometry();
        if (QLayout *layout = above->layout())
            layout->activate();
    }
}

void ResultsTable::showTensionCrackRefusal(const QString &label, const QString &message, bool append) {
    MethodResults results;
    Refusals refusals;
    for (Method method : slope_stability::all_methods()) {
        MethodResult result;
        result.name = methodDisplayName(method).toStdString();
        result.fs = std::numeric_limits<double>::quiet_NaN();
        result.note = message.toStdString();
        results.emplace_back(method, std::move(result));
        refusals[method] = MethodRefusal{QStringLiteral("Tension Crack"), message};
    }
    populateResultsTable(results, label, append, &refusals);

    if (canvas_) {
        canvas_->clearSliceDiagram();
        canvas_->clearCriticalFsLabel();
    }

    const int open = document_.openCaseIndex();
    if (open >= 0 && open < int(document_.cases().size())) {
        AnalysisCase &openCase = document_.editCases()[std::size_t(open)];
        openCase.criticalFs.reset();
        openCase.centreGridFs.clear();
        openCase.criticalFsMethod.clear();
        document_.notifyChanged(ProjectDocument::Cases);
        // The stamp recorded the state with the F.S. of the run before; an undo of the next edit
        // must not bring that F.S. back beside these rows.
        document_.undoBaselineOnOpenCase();
    }

    if (statusLine_) {
        const QString sentence = tr("No factor of safety: %1.").arg(message);
        statusLine_->setStyleSheet(QStringLiteral("color: #a00;"));
        statusLine_->setText(label.isEmpty() ? sentence : label + QStringLiteral(": ") + sentence);
    }
}

void ResultsTable::refreshFsDisplay() {
    if (!table_)
        return;
    table_->viewport()->update();
    const int decimals = fsDecimalsPreference();
    for (int row = 0; row < table_->rowCount(); ++row) {
        for (int column = 0; column < table_->columnCount(); ++column) {
            QTableWidgetItem *item = table_->item(row, column);
            if (const std::optional<double> fs = fsNumberOf(item))
                item->setText(QString::number(*fs, 'f', decimals));
        }
    }
    // More decimals make a wider text, and the criteria's colours are measured too.
    fitColumnsWhenFree();
    Q_EMIT resultsSummaryStale();
}

void ResultsTable::refreshAnalysisWarnings() {
    if (!analysisWarningLabel_)
        return;
    QStringList lines = analysisWarningLines_;
    if (!blockSearchWarning_.isEmpty())
        lines << blockSearchWarning_;
    // Warnings carry case names and engine text: never markup.
    analysisWarningLabel_->setTextFormat(Qt::PlainText);
    analysisWarningLabel_->setText(lines.join(QLatin1Char('\n')));
    analysisWarningLabel_->setVisible(!lines.isEmpty());
}

void ResultsTable::onRowsRemoved() {
    if (!table_ || table_->rowCount() != 0)
        return;
    analysisWarningLines_.clear();
    blockSearchWarning_.clear();
    refreshAnalysisWarnings();
}

} // namespace tarvelo
