/*
 * Gathers the F.S. of the cases by method and shows them in a dialog, as a graph and as a table.
 * Data runs one way: compareRowsOf picks the result rows, collectCompareData sorts their texts and
 * numbers by case and method, compareSeriesOf turns the numbers into curves, and the chart paints
 * them. A curve holds one entry per case in the order of the document's list, so position k is the
 * same case in the labels and in each curve. The index of a curve likewise ties together its check
 * box, its shown flag, its colour and its marker.
 */
#include "results/CompareCases.h"

#include "results/CaseServices.h"
#include "results/CasesPanel.h"
#include "results/LambdaTab.h"
#include "results/ResultsTable.h"

#include "document/ProjectDocument.h"
#include "document/ProjectState.h"
#include "widgets/Preferences.h"
#include "widgets/StretchList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

// Sort key for collectCompareData. With cases A, B and C, the name B gives 1 and an unknown name
// gives 3, which is one past the last valid index, so check the result before indexing with it.
int caseListPosition(const std::vector<AnalysisCase> &cases, const QString &name) {
    for (int k = 0; k < int(cases.size()); ++k) {
        if (cases[std::size_t(k)].name == name)
            return k;
    }
    return int(cases.size()); // a name no longer in use goes after every case of the list
}

// The values of the grid lines from low to high, counted rather than stepped to, so that no range
// can keep the loop going; none for a range that would need an absurd number of them.
std::vector<double> gridValues(double low, double high, double step) {
    std::vector<double> values;
    // The 1e-6 saves the top line from rounding: from 0.8 to 2.0 by 0.2 the quotient may come out
    // a hair under 6, and floor alone would then give 5 and lose the line at 2.0.
    const double count = std::floor((high - low) / step + 1e-6);
    // A step of zero divides to infinity or NaN and ends here too, so the cast to int in the loop
    // below only sees a count from 0 to 1000.
    if (!std::isfinite(count) || count < 0.0 || count > 1000.0)
        return values;
    // Each value is computed from low rather than from the one before, so rounding errors do not
    // add up along the axis.
    for (int k = 0; k <= int(count); ++k)
        values.push_back(low + k * step);
    return values;
}

// The marker of series index (its shape index mod 6) centred on at.
void drawMarker(QPainter &painter, int index, QPointF at, const QColor &colour) {
    // The colours of seriesColour repeat after six as well, so curve 6 looks exactly like curve 0
    // and only the legend's order and the shape of the line tell them apart.
    const int shape = index % 6;
    painter.setPen(QPen(colour, 1.4, Qt::SolidLine));
    // Shapes 0 and 5 are the same circle; the missing fill is what sets 5 apart.
    painter.setBrush(shape == 5 ? QBrush(Qt::NoBrush) : QBrush(colour));
    const double x = at.x();
    const double y = at.y();
    switch (shape) {
    case 0:
    case 5:
        painter.drawEllipse(at, 4.0, 4.0);
        break;
    case 1:
        painter.drawRect(QRectF(x - 4.0, y - 4.0, 8.0, 8.0));
        break;
    case 2:
        painter.drawPolygon(QPolygonF{QPointF(x, y - 5.0), QPointF(x + 5.0, y + 4.0), QPointF(x - 5.0, y + 4.0)});
        break;
    case 3:
        painter.drawPolygon(
            QPolygonF{QPointF(x, y - 5.0), QPointF(x + 5.0, y), QPointF(x, y + 5.0), QPointF(x - 5.0, y)});
        break;
    default:
        painter.drawLine(QPointF(x - 4.0, y - 4.0), QPointF(x + 4.0, y + 4.0));
        painter.drawLine(QPointF(x - 4.0, y + 4.0), QPointF(x + 4.0, y - 4.0));
        break;
    }
    // The caller goes on to draw with the same painter; a brush left set here would fill the next
    // path as an area.
    painter.setBrush(Qt::NoBrush);
}

} // namespace

// Brings the different spellings of a method to one name, so that they share a column and a curve.
// The text is cut at the first " (" and looked up trimmed and in lower case: "Fellenius
// (Ordinary)" is cut to "Fellenius", found as "fellenius", and comes back as "Fellenius
// (Ordinary)". A method without an alias keeps its own spelling, less the bracketed part.
QString compareMethodName(const QString &methodText) {
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("fellenius"), QStringLiteral("Fellenius (Ordinary)")},
        {QStringLiteral("bishop"), QStringLiteral("Bishop Simplified")},
        {QStringLiteral("bishop simplified"), QStringLiteral("Bishop Simplified")},
        {QStringLiteral("janbu simplified"), QStringLiteral("Janbu Simplified")},
        {QStringLiteral("spencer"), QStringLiteral("Spencer")},
        {QStringLiteral("morgenstern-price"), QStringLiteral("Morgenstern-Price")},
        {QStringLiteral("morgenstern_price"), QStringLiteral("Morgenstern-Price")},
        {QStringLiteral("janbu"), QStringLiteral("Janbu Simplified")},
    };
    QString method = methodText;
    const int cut = method.indexOf(QStringLiteral(" ("));
    // Strictly above 0, so that a text starting with " (" is not cut down to nothing.
    if (cut > 0)
        method.truncate(cut);
    const auto alias = aliases.constFind(method.trimmed().toLower());
    return alias == aliases.constEnd() ? method : alias.value();
}

// The rows on screen come first, and the rows stored in a case only stand in for a case that has
// none in the table. The table is read by row number, so rows hidden because another case is open
// count as well. A null table leaves just the stored rows.
std::vector<ResultRow> compareRowsOf(const QTableWidget *table, const std::vector<AnalysisCase> &cases) {
    std::vector<ResultRow> rows;
    QStringList inTable;
    if (table) {
        for (int row = 0; row < table->rowCount(); ++row) {
            ResultRow cells;
            // Each row gets exactly three cells, in the order case, method, F.S.; a column the
            // table lacks becomes a null cell, and collectCompareData drops such a row.
            for (int column = 0; column < 3; ++column)
                cells.push_back(column < table->columnCount() ? resultItemOf(table->item(row, column)) : nullptr);
            if (cells[0])
                inTable << cells[0]->text;
            rows.push_back(std::move(cells));
        }
    }
    for (const AnalysisCase &entry : cases) {
        // One table row under the case's name is enough to leave out all its stored rows; mixing
        // the two sources would list the same method twice.
        if (!entry.criticalFs || inTable.contains(entry.name))
            continue;
        for (const ResultRow &stored : entry.resultRows) {
            // begin() + 3 would run past the end of a shorter row.
            if (stored.size() >= 3)
                rows.emplace_back(stored.begin(), stored.begin() + 3);
        }
    }
    return rows;
}

// Each usable row goes into texts as it reads, but into numbers only when its F.S. cell yields a
// number. A method without a result therefore still gets its column in the data table, while the
// graph has a gap there.
CompareData collectCompareData(const std::vector<ResultRow> &rows, const std::vector<AnalysisCase> &cases) {
    CompareData data;
    for (const ResultRow &row : rows) {
        if (row.size() < 3 || !row[0] || !row[1] || !row[2])
            continue;
        const QString name = row[0]->text;
        const QString method = compareMethodName(row[1]->text);
        if (!data.caseNames.contains(name))
            data.caseNames << name;
        if (!data.methodNames.contains(method))
            data.methodNames << method;
        data.texts[name][method] = row[2]->text;
        if (const std::optional<double> fs = fsNumberOf(row[2].get()))
            data.numbers[name][method] = *fs;
    }
    // Names of no current case all compare equal, at the position after the last case, and the
    // stable sort keeps them in the order in which their rows came.
    std::stable_sort(data.caseNames.begin(), data.caseNames.end(), [&cases](const QString &a, const QString &b) {
        return caseListPosition(cases, a) < caseListPosition(cases, b);
    });
    return data;
}

// Curve 0 is the F.S. each case reports, followed by one curve per method in the order of
// methodNames. Each curve gets cases.size() entries.
std::vector<CompareSeries> compareSeriesOf(const CompareData &data, const std::vector<AnalysisCase> &cases) {
    std::vector<CompareSeries> series;
    CompareSeries reported{QCoreApplication::translate("tarvelo::CasesPanel", "Reported F.S. (each case's method)"),
                           {}};
    for (const AnalysisCase &entry : cases)
        reported.fs.push_back(entry.criticalFs);
    series.push_back(std::move(reported));
    for (const QString &method : data.methodNames) {
        CompareSeries one{method, {}};
        for (const AnalysisCase &entry : cases) {
            const auto byMethod = data.numbers.constFind(entry.name);
            // A case without a number still takes its place as an empty entry. With cases A, B, C
            // and values for A and C only, the curve is 1.2, none, 1.4; leaving the entry out
            // would draw C's value above B.
            if (byMethod != data.numbers.constEnd() && byMethod->contains(method))
                one.fs.emplace_back(byMethod->value(method));
            else
                one.fs.emplace_back(std::nullopt);
        }
        series.push_back(std::move(one));
    }
    return series;
}

// ---------------------------------------------------------------------------------------------
// The chart

CompareCasesChart::CompareCasesChart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("compareCasesChart"));
    setMinimumSize(320, 220);
}

// Replaces everything the chart draws and resets the choice of curves to the first one alone. The
// flags are sized to the curves here, which setShown and shown rely on for their range checks.
void CompareCasesChart::setData(QStringList caseNames, std::vector<CompareSeries> series, const FsCriteria &criteria) {
    this->caseNames = std::move(caseNames);
    this->series = std::move(series);
    this->criteria = criteria;
    shownFlags.assign(this->series.size(), false);
    if (!shownFlags.empty())
        shownFlags[0] = true;
    update();
}

void CompareCasesChart::setShown(int index, bool on) {
    if (index >= 0 && index < int(shownFlags.size()))
        shownFlags[std::size_t(index)] = on;
    update();
}

bool CompareCasesChart::shown(int index) const {
    return index >= 0 && index < int(shownFlags.size()) && shownFlags[std::size_t(index)];
}

// Adding 6 after the first remainder keeps a negative index in range: -1 gives -1, then 5, and so
// the last colour.
QColor CompareCasesChart::seriesColour(int index) {
    static const QColor colours[6] = {QColor(0x1f, 0x6f, 0xb2), QColor(0xc8, 0x55, 0x1b), QColor(0x2e, 0x7d, 0x32),
                                      QColor(0x8e, 0x24, 0xaa), QColor(0x6d, 0x4c, 0x41), QColor(0x00, 0x83, 0x8f)};
    return colours[((index % 6) + 6) % 6];
}

void CompareCasesChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPalette &pal = palette();
    const QColor textColour = pal.color(QPalette::Text);
    painter.fillRect(rect(), pal.color(QPalette::Base));
    // Past this point there is at least one case, so the division of the plot width into slots
    // below cannot be by zero.
    if (caseNames.isEmpty())
        return;

    // The range of the shown values, with the three limits always in view.
    double lo = std::min({criteria.limits[0], criteria.limits[1], criteria.limits[2]});
    double hi = std::max({criteria.limits[0], criteria.limits[1], criteria.limits[2]});
    for (std::size_t j = 0; j < series.size(); ++j) {
        if (!shown(int(j)))
            continue;
        for (const std::optional<double> &value : series[j].fs) {
            // A single infinite value would stretch the axis without end and flatten the other
            // curves, so it is left out of the range here and out of the drawing further down.
            if (value && std::isfinite(*value)) {
                lo = std::min(lo, *value);
                hi = std::max(hi, *value);
            }
        }
    }
    double step = 1.0;
    const std::pair<double, double> axis = LambdaGraphWidget::fitYAxis(lo, hi, &step);
    const double yMin = axis.first;
    const double yMax = axis.second;

    const QFontMetricsF metrics(font());
    const double h = metrics.height();
    const double ascent = metrics.ascent();
    double legendWidth = 0.0;
    for (std::size_t j = 0; j < series.size(); ++j) {
        // The 28 and the margins cover the legend's line and marker. The text starts 34 right of
        // the frame (20 to the marker's centre, 14 more to the text), and 56 plus its width is set
        // aside, so it ends 22 short of the widget's edge.
        if (shown(int(j)))
            legendWidth = std::max(legendWidth, metrics.horizontalAdvance(series[j].name) + 28.0);
    }
    // Room for the turned axis title, one line high, and for a label as wide as "00.00" beside it.
    const double left = h + metrics.horizontalAdvance(QStringLiteral("00.00")) + 12.0;
    const double top = h + 10.0;
    double plotWidth = width() - 16.0 - left;
    if (legendWidth > 0.0)
        plotWidth -= legendWidth + 12.0;
    const double plotHeight = height() - top - (2.0 * h + 12.0);
    // Too small for a readable plot, so only the background stays. The legend takes its width from
    // the plot, so long curve names can lead here in a narrow window.
    if (plotWidth < 60.0 || plotHeight < 60.0)
        return;
    const QRectF plot(left, top, plotWidth, plotHeight);
    const double bottom = top + plotHeight;
    const double right = left + plotWidth;

    const int n = int(caseNames.size());
    const double slot = plotWidth / n;
    // Each case is centred in its own slot: four cases on a width of 400 stand at 50, 150, 250 and
    // 350 from the left edge, and a single case stands in the middle.
    const auto xOf = [&](int k) { return left + (k + 0.5) * slot; };
    // Screen y grows downwards, hence the subtraction from bottom. On an axis from 0.8 to 2.0 and
    // a height of 300, an F.S. of 1.4 lies 150 above the bottom.
    const auto yOf = [&](double v) { return bottom - (v - yMin) / (yMax - yMin) * plotHeight; };

    // Grid and F.S. labels.
    const std::vector<double> ticks = gridValues(yMin, yMax, step);
    painter.setPen(QPen(pal.color(QPalette::Mid), 0.5, Qt::DotLine));
    for (double v : ticks)
        painter.drawLine(QPointF(left, yOf(v)), QPointF(right, yOf(v)));
    painter.setPen(textColour);
    // As many decimals as the step needs: 0.2 gives 1, 0.05 gives 2, and a step of 1 or more gives
    // 0.
    const int decimals = std::max(0, int(std::ceil(-std::log10(step))));
    for (double v : ticks) {
        // A value that should be zero can come out as a tiny negative number and would be labelled
        // "-0.0".
        const QString text = QString::number(std::fabs(v) < 1e-6 * step ? 0.0 : v, 'f', decimals);
        painter.drawText(QPointF(left - 4.0 - metrics.horizontalAdvance(text), yOf(v) + ascent / 2.0 - 1.0), text);
    }

    // Case names.
    for (int k = 0; k < n; ++k) {
        const QString text = metrics.elidedText(caseNames.at(k), Qt::ElideRight, int(slot) - 4);
        painter.drawText(QPointF(xOf(k) - metrics.horizontalAdvance(text) / 2.0, bottom + ascent + 3.0), text);
    }

    // Frame and titles.
    painter.setPen(QPen(textColour, 1.0));
    painter.drawRect(plot);
    const QString xTitle = tr("Case");
    painter.drawText(QPointF(left + (plotWidth - metrics.horizontalAdvance(xTitle)) / 2.0, height() - 6.0), xTitle);
    const QString yTitle = tr("Factor of safety");
    painter.save();
    painter.translate(ascent + 2.0, top + plotHeight / 2.0);
    painter.rotate(-90.0);
    painter.drawText(QPointF(-metrics.horizontalAdvance(yTitle) / 2.0, 0.0), yTitle);
    painter.restore();

    // Criteria: limit i in the colour of the band just above it.
    for (std::size_t i = 0; i < 3; ++i) {
        const QColor colour = criteria.allBlack ? QColor(0x8c, 0x8c, 0x8c) : criteria.colours[i];
        painter.setPen(QPen(colour, 1.2, Qt::DashLine));
        const double y = yOf(criteria.limits[i]);
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        const QString text = QString::number(criteria.limits[i], 'f', 2);
        painter.drawText(QPointF(right - 3.0 - metrics.horizontalAdvance(text), y - 3.0), text);
    }

    // Series, clipped a little outside the plot so that markers on its edge stay whole.
    painter.save();
    painter.setClipRect(plot.adjusted(-6.0, -6.0, 6.0, 6.0));
    for (std::size_t j = 0; j < series.size(); ++j) {
        if (!shown(int(j)))
            continue;
        const QColor colour = seriesColour(int(j));
        const std::vector<std::optional<double>> &values = series[j].fs;
        // Guards against a curve and a list of names of different lengths; only places that both
        // have are drawn.
        const int count = std::min(n, int(values.size()));
        QPainterPath path;
        bool open = false;
        for (int k = 0; k < count; ++k) {
            const std::optional<double> &value = values[std::size_t(k)];
            if (!value || !std::isfinite(*value)) {
                // The next value then starts a new piece of line, so the curve breaks at a case
                // without a value instead of bridging it. A value with gaps on both sides adds no
                // line at all and shows by its marker alone.
                open = false;
                continue;
            }
            const QPointF at(xOf(k), yOf(*value));
            if (open)
                path.lineTo(at);
            else
                path.moveTo(at);
            open = true;
        }
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        // A second pass, so that the markers lie on top of the finished line.
        for (int k = 0; k < count; ++k) {
            const std::optional<double> &value = values[std::size_t(k)];
            if (value && std::isfinite(*value))
                drawMarker(painter, int(j), QPointF(xOf(k), yOf(*value)), colour);
        }
    }
    painter.restore();

    // Legend, right of the plot.
    double rowTop = top;
    for (std::size_t j = 0; j < series.size(); ++j) {
        if (!shown(int(j)))
            continue;
        const QColor colour = seriesColour(int(j));
        const QPointF centre(right + 20.0, rowTop + h / 2.0);
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine));
        painter.drawLine(centre - QPointF(8.0, 0.0), centre + QPointF(8.0, 0.0));
        drawMarker(painter, int(j), centre, colour);
        painter.setPen(textColour);
        painter.drawText(QPointF(centre.x() + 14.0, rowTop + ascent), series[j].name);
        // Moves down only after a shown curve, so hidden ones leave no blank row in the legend.
        rowTop += h + 4.0;
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

QDialog *openCompareCasesDialog(QWidget *parent, const std::vector<AnalysisCase> &cases, const CompareData &data,
                                const std::function<void(QLabel *)> &registerHint) {
    // These are free functions without a tr() of their own; naming the panel's context lets their
    // texts be translated together with the panel's.
    const auto tr = [](const char *text) { return QCoreApplication::translate("tarvelo::CasesPanel", text); };
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("compareCasesDialog"));
    // The dialog deletes itself when closed, so the returned pointer is good only until then. The
    // chart and the table hold their own copies of the data, and later changes to the cases do not
    // reach an open dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Compare cases: critical FS"));
    auto *layout = new QVBoxLayout(dialog);
    auto *tabs = new QTabWidget(dialog);
    tabs->setObjectName(QStringLiteral("compareCasesTabs"));
    layout->addWidget(tabs, 1);

    // The graph
    auto *graph = new QWidget(tabs);
    auto *graphLayout = new QVBoxLayout(graph);
    auto *chart = new CompareCasesChart(graph);
    graphLayout->addWidget(chart, 1);
    QStringList labels;
    QStringList notRun;
    for (const AnalysisCase &entry : cases) {
        labels << entry.name;
        if (!entry.criticalFs)
            notRun << entry.name;
    }
    std::vector<CompareSeries> series = compareSeriesOf(data, cases);
    QStringList seriesNames;
    // The names are copied out first, because the curves are moved into the chart just below and
    // the check boxes still need them.
    for (const CompareSeries &one : series)
        seriesNames << one.name;
    chart->setData(labels, std::move(series), fsCriteriaPreference());
    auto *plotRow = new QHBoxLayout;
    plotRow->addWidget(new QLabel(tr("Plot:"), graph));
    for (int j = 0; j < seriesNames.size(); ++j) {
        auto *check = new QCheckBox(seriesNames.at(j), graph);
        check->setObjectName(QStringLiteral("compareSeries%1").arg(j));
        // The chart decides which curves start out shown, and the boxes take it over; the signal
        // is connected afterwards, so setting the box does not call back into the chart.
        check->setChecked(chart->shown(j));
        QObject::connect(check, &QCheckBox::toggled, chart, [chart, j](bool on) { chart->setShown(j, on); });
        plotRow->addWidget(check);
    }
    plotRow->addStretch();
    graphLayout->addLayout(plotRow);
    auto *gaps = new QLabel(graph);
    gaps->setObjectName(QStringLiteral("compareCasesGaps"));
    gaps->setWordWrap(true);
    gaps->setTextFormat(Qt::PlainText); // case names are the user's text
    gaps->setText(tr("No point where a case has no value: not run (%1), or the method did not converge for it.")
                      .arg(notRun.isEmpty() ? tr("none") : notRun.join(QStringLiteral(", "))));
    graphLayout->addWidget(gaps);
    tabs->addTab(graph, tr("Graph"));

    // The data
    auto *dataPage = new QWidget(tabs);
    auto *dataLayout = new QVBoxLayout(dataPage);
    // Lists only the cases that have result rows, unlike the graph, which keeps a place for each
    // case of the document.
    auto *table = new QTableWidget(int(data.caseNames.size()), int(data.methodNames.size()), dataPage);
    table->setObjectName(QStringLiteral("compareCasesTable"));
    table->setVerticalHeaderLabels(data.caseNames);
    table->setHorizontalHeaderLabels(data.methodNames);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < data.caseNames.size(); ++r) {
        const QMap<QString, QString> texts = data.texts.value(data.caseNames.at(r));
        for (int c = 0; c < data.methodNames.size(); ++c) {
            const QString text = texts.value(data.methodNames.at(c));
            bool numeric = false;
            // Tests the text as stored, not the wording put in its place: "1.432" keeps the normal
            // colour, while "--" reads "No convergence" in red.
            text.toDouble(&numeric);
            auto *item = new QTableWidgetItem(
                text.isEmpty() || text == QStringLiteral("--") ? QStringLiteral("No convergence") : text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (text.isEmpty() || !numeric)
                item->setForeground(QColor(160, 0, 0));
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    dataLayout->addWidget(table, 1);
    auto *hint = new QLabel(tr("Critical FS per case, from the most recent run (F5). \"No convergence\": "
                               "that method did not converge for that case; see the Notes column in the main results "
                               "table for why."),
                            dataPage);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    dataLayout->addWidget(hint);
    // The callback may be empty; it runs before this function returns and is not kept.
    if (registerHint)
        registerHint(hint);
    tabs->addTab(dataPage, tr("Data"));

    // The buttons
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(tr("Copy picture"), dialog);
    copy->setObjectName(QStringLiteral("compareCasesCopy"));
    // Push buttons in a dialog are auto-default, and Enter would then trigger this one whenever it
    // has the focus.
    copy->setAutoDefault(false);
    copy->setToolTip(tr("The graph, as a picture, to paste into a report"));
    QObject::connect(copy, &QPushButton::clicked, chart,
                     [chart] { QGuiApplication::clipboard()->setImage(chart->grab().toImage()); });
    auto *close = new QPushButton(tr("Close"), dialog);
    close->setObjectName(QStringLiteral("compareCasesClose"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Wide enough for the whole table, within the screen.
    const QMargins outer = layout->contentsMargins();
    const QMargins inner = dataLayout->contentsMargins();
    const int tabFrame = dialog->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    // Added up from size hints and header lengths, since the dialog has not been laid out yet and
    // its widgets have no final sizes.
    int width = table->verticalHeader()->sizeHint().width() + table->horizontalHeader()->length() +
                2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width() + outer.left() +
                outer.right() + inner.left() + inner.right() + 2 * tabFrame + 4;
    width = std::max(width, 700);
    if (parent && parent->screen())
        width = std::min(width, parent->screen()->availableGeometry().width() * 9 / 10);
    dialog->resize(width, 520);
    // Shown without waiting for it to close, so the command returns at once and the main window
    // can still be used.
    dialog->show();
    close->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// ---------------------------------------------------------------------------------------------
// The panel's command

void CasesPanel::onCompareCases() {
    commitPendingEdits(); // a typing that changes the open case's inputs drops its stale result first
    QWidget *parent = caseList_->window();
    const std::vector<AnalysisCase> &cases = document_->cases();
    // Without a results table the comparison still works from the rows stored in the cases.
    const std::vector<ResultRow> rows = compareRowsOf(resultsTable_ ? resultsTable_->table() : nullptr, cases);
    if (rows.empty()) {
        QMessageBox box(QMessageBox::Information, tr("Compare Cases"),
                        tr("No results yet. Tick the cases you want to compare, then press F5 (F.S. on the tool bar)."),
                        QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("compareCasesNoResultsBox"));
        box.exec();
        return;
    }
    const CompareData data = collectCompareData(rows, cases);
    CaseServices *services = services_;
    openCompareCasesDialog(parent, cases, data, [services](QLabel *hint) {
        if (services)
            services->registerHint(hint);
    });
}

} // namespace tarvelo
