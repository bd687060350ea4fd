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

int caseListPosition(const std::vector<AnalysisCase> &cases, const QString &name) {
    for (int k = 0; k < int(cases.size()); ++k) {
        if (cases[std::size_t(k)].name == name)
            return k;
    }
    return int(cases.size()); // a name no longer in use goes after every case of the list
}

QColor seriesColour(int index) {
    static const QColor colours[] = {QColor(0x20, 0x20, 0x20), QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e),
                                     QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd),
                                     QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f)};
    constexpr int count = int(sizeof(colours) / sizeof(colours[0]));
    return colours[index % count];
}

} // namespace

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
    if (cut > 0)
        method.truncate(cut);
    const auto alias = aliases.constFind(method.trimmed().toLower());
    return alias == aliases.constEnd() ? method : alias.value();
}

std::vector<ResultRow> compareRowsOf(const QTableWidget *table, const std::vector<AnalysisCase> &cases) {
    std::vector<ResultRow> rows;
    QStringList inTable;
    if (table) {
        for (int row = 0; row < table->rowCount(); ++row) {
            ResultRow cells;
            for (int column = 0; column < 3; ++column)
                cells.push_back(column < table->columnCount() ? resultItemOf(table->item(row, column)) : nullptr);
            if (cells[0])
                inTable << cells[0]->text;
            rows.push_back(std::move(cells));
        }
    }
    for (const AnalysisCase &entry : cases) {
        if (!entry.criticalFs || inTable.contains(entry.name))
            continue;
        for (const ResultRow &stored : entry.resultRows) {
            if (stored.size() >= 3)
                rows.emplace_back(stored.begin(), stored.begin() + 3);
        }
    }
    return rows;
}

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
    std::stable_sort(data.caseNames.begin(), data.caseNames.end(), [&cases](const QString &a, const QString &b) {
        return caseListPosition(cases, a) < caseListPosition(cases, b);
    });
    return data;
}

std::vector<CompareSeries> compareSeriesOf(const CompareData &data, const std::vector<AnalysisCase> &cases) {
    std::vector<CompareSeries> series;
    CompareSeries reported{QCoreApplication::translate("tarvelo::CasesPanel", "Reported F.S. (each case's method)"),
                           {}};
    for (const AnalysisCase &entry : cases)
        reported.values.push_back(entry.criticalFs);
    series.push_back(std::move(reported));
    for (const QString &method : data.methodNames) {
        CompareSeries one{method, {}};
        for (const AnalysisCase &entry : cases) {
            const auto byMethod = data.numbers.constFind(entry.name);
            if (byMethod != data.numbers.constEnd() && byMethod->contains(method))
                one.values.emplace_back(byMethod->value(method));
            else
                one.values.emplace_back(std::nullopt);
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
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
}

void CompareCasesChart::setData(QStringList labels, std::vector<CompareSeries> series, const FsCriteria &criteria) {
    labels_ = std::move(labels);
    series_ = std::move(series);
    criteria_ = criteria;
    shown_.assign(series_.size(), false);
    if (!shown_.empty())
        shown_[0] = true;
    update();
}

bool CompareCasesChart::shown(int index) const {
    return index >= 0 && index < int(shown_.size()) && shown_[std::size_t(index)];
}

void CompareCasesChart::setShown(int index, bool on) {
    if (index < 0 || index >= int(shown_.size()))
        return;
    shown_[std::size_t(index)] = on;
    update();
}

void CompareCasesChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int left = metrics.horizontalAdvance(QStringLiteral("0.000")) + 16;
    const QRect plot(left, 12 + metrics.height() + 6, width() - left - 16,
                     height() - (12 + metrics.height() + 6) - (2 * metrics.height() + 10));
    if (plot.width() < 20 || plot.height() < 20)
        return;

    // The F.S. range of what is shown, with the criteria's limits in it.
    double low = std::min({criteria_.limits[0], criteria_.limits[1], criteria_.limits[2]});
    double high = std::max({criteria_.limits[0], criteria_.limits[1], criteria_.limits[2]});
    for (std::size_t s = 0; s < series_.size(); ++s) {
        if (!shown_[s])
            continue;
        for (const std::optional<double> &value : series_[s].values) {
            if (value && std::isfinite(*value)) {
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
        }
    }
    double step = 0.1;
    const std::pair<double, double> axis = LambdaGraphWidget::fitYAxis(low, high, &step);
    low = axis.first;
    high = axis.second;
    const auto yOf = [&](double fs) { return plot.bottom() - (fs - low) / (high - low) * plot.height(); };
    const int count = std::max(1, int(labels_.size()));
    const auto xOf = [&](int k) { return plot.left() + (k + 0.5) * plot.width() / count; };

    // Axes, ticks and the criteria's limits.
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.drawRect(plot);
    // Counted, not stepped to a limit, so that no range can keep the loop going.
    const double tickCount = std::floor((high - low) / step + 1e-6);
    const int ticks = std::isfinite(tickCount) && tickCount >= 0.0 && tickCount <= 1000.0 ? int(tickCount) + 1 : 0;
    const int decimals = std::max(0, int(std::ceil(-std::log10(step))));
    for (int k = 0; k < ticks; ++k) {
        const double tick = low + k * step;
        const double y = yOf(tick);
        painter.setPen(QPen(QColor(0xe6, 0xe6, 0xe6), 1));
        painter.drawLine(QPointF(plot.left() + 1, y), QPointF(plot.right() - 1, y));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, left - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(std::abs(tick) < step * 1e-6 ? 0.0 : tick, 'f', decimals));
    }
    if (!criteria_.allBlack) {
        for (int k = 0; k < 3; ++k) {
            const double limit = criteria_.limits[std::size_t(k)];
            if (limit < low || limit > high)
                continue;
            painter.setPen(QPen(criteria_.colours[std::size_t(k + 1)], 1, Qt::DashLine));
            painter.drawLine(QPointF(plot.left(), yOf(limit)), QPointF(plot.right(), yOf(limit)));
        }
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const int labelWidth = std::max(10, plot.width() / count - 4);
    for (int k = 0; k < labels_.size(); ++k) {
        const QString text = metrics.elidedText(labels_.at(k), Qt::ElideMiddle, labelWidth);
        painter.drawText(QRectF(xOf(k) - labelWidth / 2.0, plot.bottom() + 4, labelWidth, metrics.height() * 2),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }

    // The series shown: lines between neighbouring points, broken where a case has no value.
    int legendX = plot.left();
    for (std::size_t s = 0; s < series_.size(); ++s) {
        if (!shown_[s])
            continue;
        const QColor colour = seriesColour(int(s));
        const std::vector<std::optional<double>> &values = series_[s].values;
        painter.setPen(QPen(colour, s == 0 ? 2.2 : 1.5));
        for (std::size_t k = 1; k < values.size(); ++k) {
            if (values[k - 1] && values[k])
                painter.drawLine(QPointF(xOf(int(k - 1)), yOf(*values[k - 1])), QPointF(xOf(int(k)), yOf(*values[k])));
        }
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (!values[k])
                continue;
            const QPointF at(xOf(int(k)), yOf(*values[k]));
            painter.setBrush(s == 0 ? criteria_.colourFor(*values[k]) : colour);
            painter.setPen(QPen(colour, 1));
            painter.drawEllipse(at, 4.0, 4.0);
            if (s == 0) {
                painter.setPen(criteria_.colourFor(*values[k]));
                painter.drawText(at + QPointF(6, -6), QString::number(*values[k], 'f', fsDecimalsPreference()));
            }
        }
        painter.setBrush(Qt::NoBrush);
        // The legend along the top.
        painter.setPen(QPen(colour, 2));
        painter.drawLine(legendX, 12 + metrics.height() / 2, legendX + 16, 12 + metrics.height() / 2);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(legendX + 20, 12 + metrics.ascent(), series_[s].name);
        legendX += 20 + metrics.horizontalAdvance(series_[s].name) + 14;
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

QDialog *openCompareCasesDialog(QWidget *parent, const std::vector<AnalysisCase> &cases, const CompareData &data,
                                const std::function<void(QLabel *)> &registerHint) {
    const auto tr = [](const char *text) { return QCoreApplication::translate("tarvelo::CasesPanel", text); };
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("compareCasesDialog"));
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
    for (const CompareSeries &one : series)
        seriesNames << one.name;
    chart->setData(labels, std::move(series), fsCriteriaPreference());
    auto *plotRow = new QHBoxLayout;
    plotRow->addWidget(new QLabel(tr("Plot:"), graph));
    for (int j = 0; j < seriesNames.size(); ++j) {
        auto *check = new QCheckBox(seriesNames.at(j), graph);
        check->setObjectName(QStringLiteral("compareSeries%1").arg(j));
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
    auto *hint =
        new QLabel(tr("Critical FS per case, from the most recent Search Critical Surface. \"No convergence\": "
                      "that method did not converge for that case; see the Notes column in the main results "
                      "table for why."),
                   dataPage);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    dataLayout->addWidget(hint);
    if (registerHint)
        registerHint(hint);
    tabs->addTab(dataPage, tr("Data"));

    // The buttons
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(tr("Copy picture"), dialog);
    copy->setObjectName(QStringLiteral("compareCasesCopy"));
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
    int width = table->verticalHeader()->sizeHint().width() + table->horizontalHeader()->length() +
                2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width() + outer.left() +
                outer.right() + inner.left() + inner.right() + 2 * tabFrame + 4;
    width = std::max(width, 700);
    if (parent && parent->screen())
        width = std::min(width, parent->screen()->availableGeometry().width() * 9 / 10);
    dialog->resize(width, 520);
    dialog->show();
    close->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// ---------------------------------------------------------------------------------------------
// The panel's command

void CasesPanel::onCompareCases() {
    QWidget *parent = caseList_->window();
    const std::vector<AnalysisCase> &cases = document_->cases();
    const std::vector<ResultRow> rows = compareRowsOf(resultsTable_ ? resultsTable_->table() : nullptr, cases);
    if (rows.empty()) {
        QMessageBox box(QMessageBox::Information, tr("Compare Cases"),
                        tr("No results yet. Tick the cases you want to compare, then run Search Critical Surface."),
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
