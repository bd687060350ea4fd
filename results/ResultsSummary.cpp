/*
 * Condenses the results table into a single HTML line on a label, with one item per method. A
 * refresh reads the rows into method slots and stores the case prefix and the items; the fitting
 * step then writes as many items as the label is wide enough for, followed by a count of the rest.
 * A resize of the label repeats only the fitting, from the stored items. When the table is emptied
 * or gives no items, the stored line is dropped and a placeholder takes its place.
 */
#include "results/ResultsSummary.h"

#include "results/ResultsTable.h"

#include "document/ProjectDocument.h"
#include "widgets/DisplayStyle.h"
#include "widgets/Preferences.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextDocument>

#include <array>

namespace tarvelo {

namespace {

// The positions at which cells are read from the table; they must follow its column order.
enum Column { CaseColumn = 0, MethodColumn = 1, FsColumn = 2 };

// Slots in the order they are shown; the plain-Janbu row has a slot of its own, used only when no
// corrected Janbu row filled slot 3.
enum Slot { MorgensternPrice = 0, Spencer, Bishop, Janbu, Ordinary, SlotCount, PlainJanbu = SlotCount, NoSlot };

// In slot order, indices 0 to 4. PlainJanbu is 5, past the end, so it has to be mapped to Janbu
// before the lookup.
const std::array<const char *, SlotCount> kSlotLabels{"M-P", "Spencer", "Bishop", "Janbu", "Ordinary"};

const QString kSeparator = QStringLiteral(" &nbsp;&middot;&nbsp; ");

// The row a dragged circle leaves: the open case's name with this suffix.
const QString kMovedCircleSuffix = QStringLiteral(" [moved circle]");

// Expects the name without its bracketed suffix, as Spencer and corrected Janbu are matched
// exactly. The corrected test must come before the Janbu prefix test, which would match it too.
Slot slotOf(const QString &method) {
    if (method.startsWith(QLatin1String("Morgenstern")))
        return MorgensternPrice;
    if (method == QLatin1String("Spencer"))
        return Spencer;
    if (method.startsWith(QLatin1String("Bishop")))
        return Bishop;
    if (method == QLatin1String("Janbu corrected"))
        return Janbu;
    if (method.startsWith(QLatin1String("Fellenius")) || method.startsWith(QLatin1String("Ordinary")))
        return Ordinary;
    if (method.startsWith(QLatin1String("Janbu")))
        return PlainJanbu;
    return NoSlot;
}

QString more(int leftOut) {
    return QStringLiteral(" &nbsp;<span style='color:#888;'>+%1</span>").arg(leftOut);
}

} // namespace

ResultsSummary::ResultsSummary(QLabel *label, QTableWidget *table, const ProjectDocument &document, QObject *parent)
    : QObject(parent), label_(label), table_(table), document_(document) {
    if (label_)
        label_->installEventFilter(this);
    if (table_) {
        // The signal arrives after the removal, so rowCount is already the new count. Removing
        // some of the rows leaves the line as it was until the next refresh.
        connect(table_->model(), &QAbstractItemModel::rowsRemoved, this, [this] {
            if (table_ && table_->rowCount() == 0)
                clearResultsSummary();
        });
    }
}

void ResultsSummary::setFullLogLink(QLabel *link) {
    fullLogLink_ = link;
}

void ResultsSummary::refreshResultsSummary() {
    if (!label_ || !table_)
        return;
    QString caseName;
    const int open = document_.openCaseIndex();
    if (open >= 0 && open < int(document_.cases().size()))
        caseName = document_.cases()[std::size_t(open)].name;

    // The extra entry holds the plain-Janbu item.
    std::array<QString, SlotCount + 1> slotItems;
    const FsCriteria criteria = fsCriteriaPreference();
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QTableWidgetItem *caseItem = table_->item(row, CaseColumn);
        const QTableWidgetItem *methodItem = table_->item(row, MethodColumn);
        const QTableWidgetItem *fsItem = table_->item(row, FsColumn);
        if (!caseItem || !methodItem || !fsItem)
            continue;
        // A dragged circle's rows belong to the open case.
        const QString rowCase = caseItem->text();
        // Without an open case the name is empty and rows of every case pass.
        if (!caseName.isEmpty() && rowCase != caseName && rowCase != caseName + kMovedCircleSuffix)
            continue;

        QString method = methodItem->text();
        const qsizetype cut = method.indexOf(QLatin1String(" ("));
        // Cuts a bracketed suffix: "Bishop (x)" becomes "Bishop".
        if (cut > 0)
            method.truncate(cut);
        const Slot slot = slotOf(method);
        if (slot == NoSlot)
            continue;

        const QString label = QLatin1String(kSlotLabels[slot == PlainJanbu ? Janbu : slot]);
        const QString text = fsItem->text();
        const QString mark = fsItem->data(Qt::UserRole).toString();
        QString item;
        if (mark == QLatin1String("refused")) {
            item = QStringLiteral("%1 <span style='color:#a00;'>refused (%2)</span>").arg(label, text.toHtmlEscaped());
        } else if (text == QLatin1String("No convergence") || text == QLatin1String("--")) {
            item = QStringLiteral("%1 <span style='color:#888;'>not run</span>").arg(label);
        } else if (mark == QLatin1String("notapplicable")) {
            item = QStringLiteral("%1 <span style='color:#888;'>circular only</span>").arg(label);
        } else if (slot != PlainJanbu) {
            // The uncorrected Janbu number is never shown: the item is the corrected one's.
            const std::optional<double> number = fsNumberOf(fsItem);
            // The value only picks the colour. Text that is not a number would count as 0 here.
            const double value = number ? *number : text.toDouble();
            // The cell's own text, so that the line has the table's decimals.
            item = QStringLiteral("%1 <b style='color:%2;'>%3</b>")
                       .arg(label, criteria.colourFor(value).name(), text.toHtmlEscaped());
        }
        // A later row for the same slot replaces the earlier one, so the lowest matching row in
        // the table wins.
        slotItems[std::size_t(slot)] = item;
    }
    // A plain-Janbu row with a number left its item empty, so what can be taken over here is a
    // status such as refused or not run.
    if (slotItems[Janbu].isEmpty())
        slotItems[Janbu] = slotItems[PlainJanbu];

    QStringList items;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (!slotItems[std::size_t(slot)].isEmpty())
            items << slotItems[std::size_t(slot)];
    }
    if (fullLogLink_)
        fullLogLink_->setVisible(!items.isEmpty());
    if (items.isEmpty()) {
        showNoResults();
        return;
    }
    resultsSummaryPrefix_ = QStringLiteral("<b>%1</b> &nbsp; ").arg(caseName.toHtmlEscaped());
    resultsSummaryItems_ = items;
    // The tooltip keeps the full line, including the items the label has no room for.
    label_->setToolTip(resultsSummaryPrefix_ + items.join(kSeparator));
    fitResultsSummary();
}

// Without stored items it returns at once, so a resize leaves the placeholder text alone.
void ResultsSummary::fitResultsSummary() {
    if (!label_ || resultsSummaryItems_.isEmpty())
        return;
    const int width = label_->contentsRect().width();
    // The items are HTML, so a text document measures them as rendered, without counting the tags.
    // Its default margin would add to the width and is set to 0.
    QTextDocument measure;
    measure.setDefaultFont(label_->font());
    measure.setDocumentMargin(0);
    const auto fits = [&measure, width](const QString &html) {
        measure.setHtml(html);
        return measure.idealWidth() <= width;
    };

    const int n = int(resultsSummaryItems_.size());
    const QString &first = resultsSummaryItems_.front();
    // The case name is dropped first when space is short; the first item is shown even if it does
    // not fit.
    const bool keepPrefix = width > 0 && fits(resultsSummaryPrefix_ + first + (n > 1 ? more(n - 1) : QString()));
    QString line = (keepPrefix ? resultsSummaryPrefix_ : QString()) + first;
    if (n > 1 && width > 0) {
        int shown = 1;
        for (int j = 1; j < n; ++j) {
            const QString candidate = line + kSeparator + resultsSummaryItems_.at(j);
            const int leftAfter = n - 1 - j;
            // The count that would follow is measured too, so adding it later cannot overflow the
            // line. With five items and j = 2, the candidate is tested with "+2" behind it; if it
            // fails, the line keeps two items and ends in "+3".
            if (!fits(candidate + (leftAfter > 0 ? more(leftAfter) : QString())))
                break;
            line = candidate;
            ++shown;
        }
        if (shown < n)
            line += more(n - shown);
    } else if (n > 1) {
        // A label without width yet gets the first item and the count; the resize that gives it a
        // width fits the line again.
        line += more(n - 1);
    }
    label_->setText(line);
}

void ResultsSummary::clearResultsSummary() {
    if (fullLogLink_)
        fullLogLink_->hide();
    showNoResults();
}

void ResultsSummary::showNoResults() {
    // The stored items must go, or the next resize would write the old results over the
    // placeholder.
    resultsSummaryPrefix_.clear();
    resultsSummaryItems_.clear();
    if (!label_)
        return;
    label_->setToolTip(tr("No results yet: press F5 or F.S. on the toolbar to run this case."));
    label_->setText(tr("No results yet (F5)"));
}

bool ResultsSummary::eventFilter(QObject *watched, QEvent *event) {
    if (watched == label_ && event->type() == QEvent::Resize)
        fitResultsSummary();
    // The event is passed on rather than consumed, so the label still handles its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace tarvelo
