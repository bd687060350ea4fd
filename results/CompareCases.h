#pragma once
// Compare cases: every case's critical F.S. side by side, from the result rows the cases left
// (nothing is computed again): a chart of F.S. per case, one series per method, and a table of
// every case's F.S. by method.
#include "document/ResultRows.h"
#include "widgets/DisplayStyle.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QLabel;
class QTableWidget;

namespace tarvelo {

struct AnalysisCase;

// A series of the chart: one optional F.S. per case, in the order of the case names; an empty
// entry is a case without a value (not run, or the method did not converge for it).
struct CompareSeries {
    QString name;
    std::vector<std::optional<double>> fs;
};

// What the rows give: the cases and methods met, each case's F.S. text and number by method.
struct CompareData {
    QStringList caseNames; // in the order of the case list; names no longer in use last
    QStringList methodNames;
    QMap<QString, QMap<QString, QString>> texts;
    QMap<QString, QMap<QString, double>> numbers;
};

// The method of a row's method text: cut at " (", with the short and engine names read as the
// display names.
QString compareMethodName(const QString &methodText);
// The first three cells of every row of the results table, then the stored rows of every case with
// a result whose name the table's first column does not hold.
std::vector<ResultRow> compareRowsOf(const QTableWidget *table, const std::vector<AnalysisCase> &cases);
// Rows with a missing cell among the first three are passed over.
CompareData collectCompareData(const std::vector<ResultRow> &rows, const std::vector<AnalysisCase> &cases);
// Series 0 the F.S. each case reported, then one per method, over the names of the case list.
std::vector<CompareSeries> compareSeriesOf(const CompareData &data, const std::vector<AnalysisCase> &cases);

// The cases along x, each shown series a line through them with a marker of its own, the three
// F.S. criteria as dashed lines and a legend of the shown series on the right.
class CompareCasesChart : public QWidget {
    Q_OBJECT

public:
    explicit CompareCasesChart(QWidget *parent = nullptr);

    // Only series 0 is shown afterwards.
    void setData(QStringList caseNames, std::vector<CompareSeries> series, const FsCriteria &criteria);
    // An index outside the series changes nothing (but still repaints).
    void setShown(int index, bool on);
    bool shown(int index) const;
    // Series index mod 6 of the palette; the markers cycle the same way.
    static QColor seriesColour(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList caseNames;
    std::vector<CompareSeries> series;
    std::vector<bool> shownFlags;
    FsCriteria criteria;
};

// The modeless compare dialog over parent, deleting itself when closed. registerHint is given the
// Data tab's help text.
QDialog *openCompareCasesDialog(QWidget *parent, const std::vector<AnalysisCase> &cases, const CompareData &data,
                                const std::function<void(QLabel *)> &registerHint);

} // namespace tarvelo
