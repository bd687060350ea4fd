/*
 * Lets the user look over a section before import: a picture of it, the cases to be created, a
 * table of soils that can be edited, and the assumptions to confirm. Changes of case, soil value
 * or size all go to scheduleRedraw, which merges them into one redraw, and that asks the picture
 * function for an image of the current case with the soils as edited. Apart from this, each change
 * of a tick runs updateImport, which opens Import only when no assumption is left unticked. The
 * caller reads the edited values back through soils().
 */
#include "descriptions/TmdReviewDialog.h"

#include "inputs/SoilValues.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

// These values index the table's columns, so they must agree with the order of the header labels
// and with the column count given in the constructor.
enum SoilColumn { NameColumn = 0, UnitWeightColumn = 1, CohesionColumn = 2, PhiColumn = 3 };

// The editors take what every editor of a soil value takes. A value beyond that (a section a
// template built) shows as it is, in full, and is not changed (and counted as an edit) the moment
// its cell is opened.
class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~NumberDelegate() override = default;

    // Picks the limits by column, with unit weight as the case left over, so a further number
    // column needs its own branch. The box gets the view's parent widget, which places it in the
    // table and ties its lifetime to it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
        const int which = index.column() == PhiColumn        ? SoilFrictionAngle
                          : index.column() == CohesionColumn ? SoilCohesion
                                                             : SoilUnitWeight;
        const limits::Range &range = soilLimits(which);
        PreciseSpinBox *box = makePreciseSpin(range.min, range.max, range.min, 3, 1.0);
        box->setParent(parent);
        box->setObjectName(QStringLiteral("tmdReviewNumber"));
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        auto *box = static_cast<QDoubleSpinBox *>(editor);
        showValue(box, index.model() ? index.data(Qt::EditRole).toDouble() : 0.0);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        auto *box = static_cast<QDoubleSpinBox *>(editor);
        // Reads in text that is typed but not yet taken over, so value() matches what the box
        // shows when the edit ends.
        box->interpretText();
        model->setData(index, box->value(), Qt::EditRole);
    }
};

// Stores the value as a double and not as text, so soils() gets back the same number for a cell
// nobody edited, with no rounding on the way.
QTableWidgetItem *numberItem(double value) {
    auto *item = new QTableWidgetItem;
    item->setData(Qt::EditRole, value);
    return item;
}

} // namespace

// Builds the widgets first and connects most signals afterwards, so filling the lists and the
// table triggers nothing. The picture function is kept and called for as long as the dialog lives,
// so whatever it refers to must live that long too.
TmdReviewDialog::TmdReviewDialog(QWidget *parent, const QString &title, std::vector<TmdSoilRow> soils,
                                 const QStringList &caseTexts, const QStringList &assumptions, PictureFunction picture)
    : QDialog(parent), picture_(std::move(picture)), rows_(std::move(soils)) {
    setObjectName(QStringLiteral("tmdReview"));
    // The title is the file's own text: one line, and not so long that it pushes everything else out.
    QString shownTitle = title.simplified();
    // A title of 120 units is cut to 99 and an ellipsis, 100 in all. If unit 98 is the first half
    // of a surrogate pair, the cut falls one earlier, so that no half character is left.
    if (shownTitle.size() > 100)
        shownTitle = shownTitle.left(shownTitle.at(98).isHighSurrogate() ? 98 : 99) + QChar(0x2026);
    setWindowTitle(shownTitle.isEmpty() ? tr("New from AI description")
                                        : tr("New from AI description: %1").arg(shownTitle));

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("The section this description makes, and its soils, which you can change here. Ground, "
                                "layers, water or loads not as drawn: ask your AI to redraw it."),
                             this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *top = new QHBoxLayout;
    layout->addLayout(top, 3);
    pictureLabel_ = new QLabel(this);
    pictureLabel_->setObjectName(QStringLiteral("tmdReviewPicture"));
    pictureLabel_->setTextFormat(Qt::PlainText);
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setMinimumSize(320, 220);
    // The label ignores its own size hint. Otherwise each new pixmap would ask for room, the
    // layout would resize the label, and that resize would start another redraw.
    pictureLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pictureLabel_->setStyleSheet(QStringLiteral("background: white; border: 1px solid #c8c8c8;"));
    // The label can change size while the dialog does not, for instance when the assumptions are
    // folded away, so its resize events are watched directly.
    pictureLabel_->installEventFilter(this);
    top->addWidget(pictureLabel_, 1);

    auto *column = new QVBoxLayout;
    top->addLayout(column, 0);
    auto *casesLabel = new QLabel(tr("Cases to be created (click one to see it)"), this);
    casesLabel->setTextFormat(Qt::PlainText);
    column->addWidget(casesLabel);
    caseList_ = new QListWidget(this);
    caseList_->setObjectName(QStringLiteral("tmdReviewCases"));
    caseList_->setWordWrap(true);
    caseList_->addItems(caseTexts);
    caseList_->setMinimumWidth(220);
    caseList_->setMaximumWidth(340);
    column->addWidget(caseList_, 1);

    auto *soilsLabel = new QLabel(tr("Soil parameters"), this);
    soilsLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(soilsLabel);

    soilsTable_ = new QTableWidget(int(rows_.size()), 4, this);
    soilsTable_->setObjectName(QStringLiteral("tmdReviewSoils"));
    soilsTable_->setHorizontalHeaderLabels({tr("Name"), tr("Unit weight (kN/m3)"), tr("c (kPa)"), tr("phi (deg)")});
    soilsTable_->verticalHeader()->hide();
    soilsTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // One delegate serves the three number columns, and the table owns it as its parent, because a
    // view does not take ownership of a delegate. The name column keeps the standard text editor.
    auto *delegate = new NumberDelegate(soilsTable_);
    for (int col : {UnitWeightColumn, CohesionColumn, PhiColumn})
        soilsTable_->setItemDelegateForColumn(col, delegate);
    for (int r = 0; r < int(rows_.size()); ++r) {
        soilsTable_->setItem(r, NameColumn, new QTableWidgetItem(rows_[r].name));
        soilsTable_->setItem(r, UnitWeightColumn, numberItem(rows_[r].unitWeight));
        soilsTable_->setItem(r, CohesionColumn, numberItem(rows_[r].c));
        soilsTable_->setItem(r, PhiColumn, numberItem(rows_[r].phi));
    }
    const int fontHeight = fontMetrics().height();
    soilsTable_->verticalHeader()->setMinimumSectionSize(fontHeight + 4);
    soilsTable_->verticalHeader()->setDefaultSectionSize(fontHeight + 6);
    // Adds up header, frame and rows so that the table is as high as its contents. With a font 16
    // pixels high a row takes 22, so three soils add 66.
    int tableHeight = soilsTable_->horizontalHeader()->sizeHint().height() + 2 * soilsTable_->frameWidth() + 2;
    for (int r = 0; r < soilsTable_->rowCount(); ++r)
        tableHeight += soilsTable_->rowHeight(r);
    soilsTable_->setFixedHeight(tableHeight);
    layout->addWidget(soilsTable_);

    // Every assumption is shown with a tick box and must be ticked before Import: folded away and
    // read-only, the AI's guesses would reach the project unread.
    assumptionsToggle_ = new QToolButton(this);
    assumptionsToggle_->setObjectName(QStringLiteral("tmdReviewAssumptionsToggle"));
    assumptionsToggle_->setText(tr("Assumptions made by the AI (%1)").arg(assumptions.size()));
    assumptionsToggle_->setCheckable(true);
    assumptionsToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    assumptionsToggle_->setAutoRaise(true);
    assumptionsToggle_->setEnabled(!assumptions.isEmpty());
    layout->addWidget(assumptionsToggle_);

    assumptionsList_ = new QListWidget(this);
    assumptionsList_->setObjectName(QStringLiteral("tmdReviewAssumptions"));
    assumptionsList_->setWordWrap(true);
    assumptionsList_->setMaximumHeight(110);
    for (const QString &line : assumptions) {
        auto *item = new QListWidgetItem(line, assumptionsList_);
        // Leaves out the selectable and editable flags: an assumption can be ticked, but its text
        // cannot be changed here.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(assumptionsList_);

    confirmLine_ = new QLabel(this);
    confirmLine_->setObjectName(QStringLiteral("tmdReviewConfirm"));
    confirmLine_->setTextFormat(Qt::PlainText);
    confirmLine_->setWordWrap(true);
    layout->addWidget(confirmLine_);

    auto *buttons = new QDialogButtonBox(this);
    importButton_ = buttons->addButton(tr("Import"), QDialogButtonBox::AcceptRole);
    importButton_->setObjectName(QStringLiteral("tmdReviewImport"));
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(assumptionsToggle_, &QToolButton::toggled, this, [this](bool on) {
        assumptionsList_->setVisible(on);
        assumptionsToggle_->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });
    // Open at first when there is something to confirm.
    const bool open = !assumptions.isEmpty();
    assumptionsToggle_->setChecked(open);
    // Set directly because toggled is sent only on a change: with no assumptions the button starts
    // and stays unchecked, and the handler above never runs.
    assumptionsToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    assumptionsList_->setVisible(open);
    connect(assumptionsList_, &QListWidget::itemChanged, this, [this] { updateImport(); });
    // A click on an assumption's text ticks it too, not only one on its small box: the box toggles
    // itself between press and click, so only a click that left the state as pressed toggles here.
    connect(assumptionsList_, &QListWidget::itemPressed, this, [this](QListWidgetItem *item) {
        pressedAssumption_ = item;
        pressedState_ = item->checkState();
    });
    connect(assumptionsList_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item == pressedAssumption_ && item->checkState() == pressedState_)
            item->setCheckState(pressedState_ == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // Forgotten after each click, so that a later click is compared only with a press of its
        // own.
        pressedAssumption_ = nullptr;
    });
    // No tick has changed yet, so the first state of Import and of the line above it has to be set
    // by hand. Without assumptions Import is open from the start.
    updateImport();

    connect(caseList_, &QListWidget::currentRowChanged, this, [this] { scheduleRedraw(); });
    connect(soilsTable_, &QTableWidget::itemChanged, this, [this] { scheduleRedraw(); });

    if (caseList_->count() > 0)
        caseList_->setCurrentRow(0);
    // Its full size, but never more than the screen holds: on a laptop screen the buttons would be
    // out of reach.
    QSize size(1100, 860);
    // The screen limits the size first and the minimum size has the last word. On a screen with
    // 1366 by 728 available, 1100 by 860 becomes 1100 by 728, unless the contents need more.
    if (const QScreen *shownOn = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(shownOn->availableGeometry().size());
    resize(size.expandedTo(minimumSizeHint()));
}

TmdReviewDialog::~TmdReviewDialog() = default;

// Starts from a copy of the rows passed in and lays the table's values over it, leaving rows_ as
// it was. A name left blank keeps the original one, and other names lose spaces at both ends.
// redraw calls this too, so the picture shows edits before Import.
std::vector<TmdSoilRow> TmdReviewDialog::soils() const {
    std::vector<TmdSoilRow> result = rows_;
    const int n = std::min(soilsTable_->rowCount(), int(result.size()));
    for (int r = 0; r < n; ++r) {
        TmdSoilRow &row = result[r];
        if (const QTableWidgetItem *item = soilsTable_->item(r, NameColumn)) {
            const QString name = item->data(Qt::DisplayRole).toString().trimmed();
            if (!name.isEmpty())
                row.name = name;
        }
        const auto value = [&](int col, double &field) {
            if (const QTableWidgetItem *item = soilsTable_->item(r, col))
                field = item->data(Qt::EditRole).toDouble();
        };
        value(UnitWeightColumn, row.unitWeight);
        value(CohesionColumn, row.c);
        value(PhiColumn, row.phi);
    }
    return result;
}

// The row in the case list, or -1 when there are no cases or none is current.
int TmdReviewDialog::currentCase() const {
    return caseList_->currentRow();
}

// Only takes note of the resize and passes the event on, so the label still handles it itself.
bool TmdReviewDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pictureLabel_ && event->type() == QEvent::Resize)
        scheduleRedraw();
    return QDialog::eventFilter(watched, event);
}

void TmdReviewDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    scheduleRedraw();
}

// redraw does nothing while the dialog is hidden, so becoming visible needs a trigger of its own.
void TmdReviewDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    scheduleRedraw();
}

void TmdReviewDialog::scheduleRedraw() {
    // Any number of triggers before the event loop runs again give one picture.
    if (redrawPending_)
        return;
    redrawPending_ = true;
    // The flag is cleared before drawing, so a change that arrives during redraw() can queue a new
    // one. With this as context object, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
        redrawPending_ = false;
        redraw();
    });
}

void TmdReviewDialog::redraw() {
    if (!picture_ || !isVisible())
        return;
    // Leaves 8 pixels in each direction between image and border: contents of 320 by 220 give a
    // target of 312 by 212. Below 50 either way nothing is drawn and the last picture stays.
    const QSize target = pictureLabel_->contentsRect().size() - QSize(8, 8);
    if (target.width() < 50 || target.height() < 50)
        return;
    const int row = caseList_->currentRow();
    // Without a current row the picture function is asked for case 0, even when the list is empty,
    // so it must accept that index. An image of another size is scaled to fit with its proportions
    // kept: 624 by 212 becomes 312 by 106.
    const QImage image = picture_(row < 0 ? 0 : row, soils(), target);
    if (image.isNull()) {
        pictureLabel_->setText(tr("(no picture)"));
        return;
    }
    pictureLabel_->setPixmap(QPixmap::fromImage(image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Stops at the first unticked assumption, closes Import and shows that text as the next to check,
// so the user is led down the list. Only a pass through the whole list without a stop opens Import
// and hides the line.
void TmdReviewDialog::updateImport() {
    for (int i = 0; i < assumptionsList_->count(); ++i) {
        const QListWidgetItem *item = assumptionsList_->item(i);
        if (item->checkState() != Qt::Checked) {
            importButton_->setEnabled(false);
            confirmLine_->setText(tr("Tick each assumption once you have checked it. Next: %1").arg(item->text()));
            confirmLine_->setVisible(true);
            return;
        }
    }
    importButton_->setEnabled(true);
    confirmLine_->clear();
    confirmLine_->setVisible(false);
}

} // namespace tarvelo
