// The template dialog: job cards with thumbnails of their default sections, and the parameter
// pages whose every change rebuilds the section in the picture beside them.
#include "templates/TemplateDialog.h"

#include "templates/TemplatePicture.h"
#include "widgets/Fields.h"
#include "widgets/TypedNumberGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace tarvelo {

// The job cards: four to a row once there is room, else fixed small cells.
class CardList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Works out the cell and picture size from the width at hand. CardDelegate takes both from the
    // list, so this is where the size of a card is decided.
    void resizeEvent(QResizeEvent *event) override {
        QListWidget::resizeEvent(event);
        int usable = viewport()->width();
        // Counted as if the bar were there, so the grid does not jump when it appears.
        if (!verticalScrollBar()->isVisible())
            usable -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        int cell = 170;
        QSize pictureSize(148, 88);
        // The threshold keeps the stretched cells from being smaller than the fixed ones: at 688
        // the cell is 684 / 4 = 171, just above 170.
        if (usable > 687) {
            cell = (usable - 4) / 4;
            // The same 22 pixels separate cell and picture in the fixed size, 170 against 148. The
            // 3 to 5 shape matches the 300 by 180 pictures made in buildCards.
            const int w = cell - 22;
            pictureSize = QSize(w, w * 3 / 5);
        }
        // Leaves room for two lines of job name under the picture. With a font 16 high the fixed
        // cell is 88 + 32 + 35 = 155 high.
        const QSize grid(cell, pictureSize.height() + 2 * fontMetrics().height() + 35);
        // Setting the grid lays the view out again, which can resize the viewport and lead back
        // here; stopping at an unchanged grid ends that. The picture size follows from the cell
        // width, so it is unchanged as well.
        if (grid == gridSize())
            return;
        setIconSize(pictureSize);
        setGridSize(grid);
    }
};

namespace {

// Paints one job as a rounded white card, with the picture above and a band for the name below. It
// replaces the standard item painting, so selection and hover are visible only through what paint
// draws.
class CardDelegate : public QStyledItemDelegate {
public:
    // The list is also the Qt parent, so it deletes the delegate and the stored pointer does not
    // outlive it.
    explicit CardDelegate(QListWidget *list) : QStyledItemDelegate(list), list(list) {}

    // Until the first resize has set a grid, the grid size is invalid and the standard hint stands
    // in.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return list->gridSize().isValid() ? list->gridSize() : QStyledItemDelegate::sizeHint(option, index);
    }

    // Layers go from back to front: card, selected band, picture, name, outline. The outer save
    // and restore hand the painter back to the view as it came.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The half pixel puts a 1 pixel outline on the middle of a pixel row, so it stays sharp
        // under antialiasing.
        const QRectF card = QRectF(option.rect).adjusted(5.5, 5.5, -5.5, -5.5);
        QPainterPath path;
        path.addRoundedRect(card, 6, 6);
        painter->fillPath(path, Qt::white);

        const bool selected = option.state & QStyle::State_Selected;
        const int line = option.fontMetrics.height();
        // Two text lines plus padding: a line height of 16 gives 44. The name is drawn 2 below the
        // top and 4 above the bottom, which leaves 38 for its 32.
        const double bandHeight = 2 * line + 12;
        const QRectF band(card.left(), card.bottom() - bandHeight, card.width(), bandHeight);
        if (selected) {
            painter->save();
            // Clipping to the card keeps the band's square corners inside the rounded ones. The
            // inner save and restore drop the clip before the text and outline are drawn.
            painter->setClipPath(path);
            painter->fillRect(band, QColor(0xea, 0xf2, 0xfd));
            painter->restore();
        }

        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        if (!icon.isNull()) {
            const QSize size = option.decorationSize;
            const double cx = std::round(card.center().x());
            // The picture is centred in the space above the band rather than in the whole card, so
            // it keeps clear of the name.
            const double cy = std::round((card.top() + band.top()) / 2);
            const QRect iconRect(static_cast<int>(cx - size.width() / 2.0), static_cast<int>(cy - size.height() / 2.0),
                                 size.width(), size.height());
            icon.paint(painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        }

        painter->setFont(option.font);
        painter->setPen(selected ? QColor(0x11, 0x11, 0x11) : QColor(0x22, 0x22, 0x22));
        painter->drawText(band.adjusted(6, 2, -6, -4), Qt::AlignCenter | Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());

        QPen outline;
        // Selection is tested before hover, so a selected card keeps its blue outline under the
        // mouse.
        if (selected)
            outline = QPen(QColor(0x2a, 0x6f, 0xc9), 2);
        else if (option.state & QStyle::State_MouseOver)
            outline = QPen(QColor(0x9f, 0xb6, 0xd6), 1);
        else
            outline = QPen(QColor(0xd0, 0xd4, 0xda), 1);
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        // Drawn last, so the band does not cover the outline along the bottom edge.
        painter->drawPath(path);
        painter->restore();
    }

private:
    QListWidget *list;
};

// Worn by the badge of the field being edited; focusMoved swaps it with the plain style below.
const char kHotBadge[] = "QLabel { background: #fdebd3; border: 1px solid #e08a1e; border-radius: 4px; color: "
                         "#b0600c; padding: 2px 4px; }";
const char kBadge[] = "QLabel { background: #eef2f7; border: 1px solid #c9d3df; border-radius: 4px; color: #2b4a73; "
                      "padding: 2px 4px; }";

// Makes a small explanatory label. It has no parent yet, so the caller must put it in a layout,
// which then gives it one.
QLabel *hint(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("hint"));
    label->setWordWrap(true);
    return label;
}

} // namespace

// Builds the two pages of the stack, cards at index 0 and parameters at index 1; showCards,
// openJob and accept rely on those numbers. The rows of a job are not made here but by page() when
// the job is first opened.
TemplateDialog::TemplateDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("templateDialog"));
    setWindowTitle(tr("New section from template"));
    auto *layout = new QVBoxLayout(this);
    stack = new QStackedWidget(this);
    layout->addWidget(stack, 1);

    // The cards.
    auto *cardsPage = new QWidget;
    auto *cardsLayout = new QVBoxLayout(cardsPage);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("Choose a job type"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    cardsLayout->addWidget(title);
    cardsLayout->addWidget(
        hint(tr("Click a picture to choose it. The picture shows the section the template builds.")));
    cardList = new CardList;
    cardList->setObjectName(QStringLiteral("templateCards"));
    cardList->setViewMode(QListView::IconMode);
    cardList->setFlow(QListView::LeftToRight);
    cardList->setWrapping(true);
    cardList->setResizeMode(QListView::Adjust);
    cardList->setMovement(QListView::Static);
    cardList->setSelectionMode(QAbstractItemView::SingleSelection);
    cardList->setUniformItemSizes(true);
    cardList->setWordWrap(true);
    cardList->setSpacing(0);
    cardList->setStyleSheet(QStringLiteral("QListWidget#templateCards { background: transparent; border: none; }"));
    // The view does not take ownership of a delegate; the list passed to the constructor does so
    // as its parent.
    cardList->setItemDelegate(new CardDelegate(cardList));
    // Lets the view follow the mouse with no button pressed, as the hover outline needs.
    cardList->setMouseTracking(true);
    cardsLayout->addWidget(cardList, 1);
    cardsLayout->addWidget(hint(tr("Double-click a picture = Next")));
    stack->addWidget(cardsPage);

    buildCards();

    // The parameters and the picture.
    parametersPage = new QWidget;
    auto *parametersLayout = new QHBoxLayout(parametersPage);
    parametersLayout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QWidget;
    left->setMinimumWidth(440);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The href is a mere placeholder, since the handler ignores it. The translated text is escaped
    // so that a character such as & is not read as markup.
    backLink = new QLabel(QStringLiteral("<a href=\"back\">&lsaquo; ") + tr("All job types").toHtmlEscaped() +
                          QStringLiteral("</a>"));
    backLink->setObjectName(QStringLiteral("templateBack"));
    backLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    leftLayout->addWidget(backLink);
    rowsArea = new QScrollArea;
    rowsArea->setObjectName(QStringLiteral("templateRows"));
    // The content takes the width of the area, so long labels wrap, which is why the horizontal
    // bar can be switched off.
    rowsArea->setWidgetResizable(true);
    rowsArea->setFrameShape(QFrame::NoFrame);
    rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsArea->setMinimumHeight(140);
    auto *rowsContent = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rowsContent);
    rowsLayout->setContentsMargins(0, 0, 6, 0);
    // Holds the pages of the jobs opened so far, one visible at a time. The note sits below it and
    // is shared by them.
    pageHost = new QWidget;
    auto *hostLayout = new QVBoxLayout(pageHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->addWidget(pageHost);
    noteLabel = hint(QString());
    rowsLayout->addWidget(noteLabel);
    rowsLayout->addStretch();
    rowsArea->setWidget(rowsContent);
    leftLayout->addWidget(rowsArea, 1);
    // This label and the warning stay outside the scroll area, so they remain in view however far
    // the rows are scrolled.
    typedValueLabel = new QLabel;
    typedValueLabel->setObjectName(QStringLiteral("templateTypedValue"));
    typedValueLabel->setWordWrap(true);
    typedValueLabel->setTextFormat(Qt::PlainText); // quotes what was typed
    typedValueLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
    typedValueLabel->hide();
    leftLayout->addWidget(typedValueLabel);
    warningLabel = new QLabel;
    warningLabel->setObjectName(QStringLiteral("templateWarning"));
    warningLabel->setWordWrap(true);
    warningLabel->setStyleSheet(QStringLiteral("QLabel { background: #fff4e5; border: 1px solid #e0a030; "
                                               "border-radius: 4px; padding: 8px; color: #6b3a00; }"));
    warningLabel->hide();
    leftLayout->addWidget(warningLabel);
    parametersLayout->addWidget(left, 5);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    picture = new TemplatePicture;
    rightLayout->addWidget(picture, 1);
    refusalLabel = new QLabel;
    refusalLabel->setObjectName(QStringLiteral("templateRefusal"));
    refusalLabel->setWordWrap(true);
    refusalLabel->setTextFormat(Qt::PlainText); // the generator's sentence, never markup
    refusalLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
    refusalLabel->hide();
    rightLayout->addWidget(refusalLabel);
    rightLayout->addWidget(hint(tr("The value being edited is orange in the picture. The picture is the section "
                                   "Generate builds, redrawn as each value changes.")));
    parametersLayout->addWidget(right, 6);
    stack->addWidget(parametersPage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("templateCancel"));
    // Otherwise Cancel would become the default button on receiving the focus, and Enter would be
    // taken from Next or Generate.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    nextButton = new QPushButton(tr("Next") + QStringLiteral(" \u203A"));
    nextButton->setObjectName(QStringLiteral("templateNext"));
    buttons->addWidget(nextButton);
    generateButton = new QPushButton(tr("Generate"));
    generateButton->setObjectName(QStringLiteral("templateGenerate"));
    buttons->addWidget(generateButton);
    layout->addLayout(buttons);

    connect(cardList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openJob(cardList->row(item)); });
    // With no card chosen the row is -1, which openJob ignores.
    connect(nextButton, &QPushButton::clicked, this, [this] { openJob(cardList->currentRow()); });
    connect(backLink, &QLabel::linkActivated, this, [this] { showCards(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(generateButton, &QPushButton::clicked, this, &TemplateDialog::accept);
    // With the dialog as the context, a focus change can never reach a deleted dialog.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });

    // Measures the screen the parent is on, so that the dialog fits there even when several
    // screens differ in size.
    const QScreen *screen = parent ? parent->screen() : this->screen();
    QSize size(1500, 940);
    if (screen) {
        const QRect available = screen->availableGeometry();
        // The smaller figure wins in each direction: an available area of 1366 by 728 gives a
        // dialog of 1306 by 658.
        size = size.boundedTo(QSize(available.width() - 60, available.height() - 70));
    }
    resize(size);
    // Must come after the buttons are made, because it shows, hides and sets the default on them.
    showCards();
}

TemplateDialog::~TemplateDialog() {
    // The base destructors still hide the window, which moves the focus: by then the pages are
    // gone, so no focus change may reach this dialog any more.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Job names in the order of jobs(), so an index serves for both lists. They are gathered on the
// first call and kept from then on.
const QStringList &TemplateDialog::jobNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const JobDef &job : jobs())
            list << job.name;
        return list;
    }();
    return names;
}

// Adds one card per job in the order of jobs(), so a card's row is the job's index; openJob
// depends on this.
void TemplateDialog::buildCards() {
    double ratio = devicePixelRatioF();
    if (!(ratio > 0))
        ratio = 1;
    // QIcon scales a pixmap down but not up, so the extra pixels leave room for the wider cards
    // CardList makes.
    ratio = std::max(ratio, 2.0);
    for (const JobDef &job : jobs()) {
        auto *item = new QListWidgetItem(job.name, cardList);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        try {
            item->setIcon(QIcon(TemplatePicture::render(job.generate(job.defaults), QSize(300, 180), ratio)));
        } catch (const std::exception &) {
            // A card without a picture can still be opened; its page shows why.
        }
    }
    // Starts with a choice made, so Next has a job to open straight away.
    cardList->setCurrentRow(0);
}

// Returns to the cards. The opened pages stay in the map with their editors, so reopening a job
// brings back the values typed earlier.
void TemplateDialog::showCards() {
    stack->setCurrentIndex(0);
    // The current job is kept on the way back, so its card is selected again; before any job is
    // opened, the first card stays selected.
    if (currentJob >= 0)
        cardList->setCurrentRow(currentJob);
    nextButton->show();
    // The default moves along with the visible button, so Enter does what the page offers.
    nextButton->setDefault(true);
    generateButton->setDefault(false);
    generateButton->hide();
    setWindowTitle(tr("New section from template"));
    cardList->setFocus();
}

// Opens the parameters of one job and ignores an index outside the list. currentJob has to be set
// first, since refresh and focusMoved find the page through it. With fromDescription the link back
// to the cards is hidden.
void TemplateDialog::openJob(int index, bool fromDescription) {
    if (index < 0 || index >= static_cast<int>(jobs().size()))
        return;
    currentJob = index;
    Page &opened = page(index);
    // The pages share one host, so the others must be hidden or their rows would appear as well.
    for (const auto &[i, p] : pages)
        p->widget->setVisible(i == index);
    stack->setCurrentIndex(1);
    backLink->setVisible(!fromDescription);
    nextButton->setDefault(false);
    nextButton->hide();
    generateButton->show();
    generateButton->setDefault(true);
    setWindowTitle(tr("New section from template") + QStringLiteral(" \u2014 ") + jobNames().value(index));
    // A complaint about a typed number belongs to the page that was open before.
    typedValueLabel->clear();
    typedValueLabel->hide();
    // Comes before the focus is set, because it shows and enables the rows and a disabled editor
    // cannot take the focus.
    refresh();
    if (!opened.rows.empty())
        opened.rows.front().editor->setFocus();
}

// Returns the page of a job, building it on the first request and keeping it for later ones. The
// index must be valid, which openJob checks. Pages are held by pointer, so a returned reference
// stays good when more are added to the map.
TemplateDialog::Page &TemplateDialog::page(int index) {
    auto found = pages.find(index);
    if (found != pages.end())
        return *found->second;

    const JobDef &job = jobs()[static_cast<std::size_t>(index)];
    auto built = std::make_unique<Page>();
    built->widget = new QWidget(pageHost);
    auto *layout = new QVBoxLayout(built->widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const FieldDef &field : job.fields) {
        // A heading gets no row, so it has no value, no badge and no key to look up.
        if (field.kind == FieldDef::heading) {
            auto *heading = new QLabel(field.label);
            heading->setObjectName(QStringLiteral("templateHeading"));
            QFont bold = heading->font();
            bold.setWeight(QFont::Bold);
            heading->setFont(bold);
            heading->setContentsMargins(0, 8, 0, 0);
            layout->addWidget(heading);
            continue;
        }
        // A field without a default starts at 0, which means unticked for a check box and the
        // first entry for a choice.
        const auto def = job.defaults.find(field.key);
        const double initial = def == job.defaults.end() ? 0.0 : def->second;

        PageRow row;
        row.key = field.key;
        row.rowWidget = new QWidget;
        auto *rowLayout = new QHBoxLayout(row.rowWidget);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        row.badge = new QLabel(field.symbol);
        row.badge->setObjectName(QStringLiteral("templateBadge"));
        row.badge->setAlignment(Qt::AlignCenter);
        row.badge->setFixedSize(48, 26);
        row.labelWidget = new QLabel(field.label);
        row.labelWidget->setWordWrap(true);

        int minWidth = 130;
        int maxWidth = 170;
        switch (field.kind) {
        case FieldDef::count: {
            QSpinBox *spin = makeWholeSpin(wholeValue(field.min), wholeValue(field.max), wholeValue(initial));
            spin->setMinimumHeight(26);
            // Connected once the starting value is in place, so building a page does not set off
            // refreshes; the other kinds follow the same order.
            connect(spin, &QSpinBox::valueChanged, this, [this] { refresh(); });
            explainRefusedTyping(spin, field);
            row.editor = spin;
            break;
        }
        case FieldDef::check: {
            auto *box = new QCheckBox;
            box->setChecked(initial != 0);
            connect(box, &QCheckBox::toggled, this, [this] { refresh(); });
            row.editor = box;
            break;
        }
        case FieldDef::choice: {
            auto *combo = new QComboBox;
            combo->addItems(field.choices);
            // The value of a choice is the position of its entry, both here and in Page::values.
            combo->setCurrentIndex(wholeValue(initial));
            combo->setMinimumHeight(26);
            connect(combo, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
            row.editor = combo;
            // The entries are words rather than numbers, so the box gets more room.
            minWidth = 190;
            maxWidth = 320;
            break;
        }
        // Kinds not named above are edited as decimal numbers.
        default: {
            QDoubleSpinBox *spin = makeSpin(field.min, field.max, initial, field.decimals, field.step);
            spin->setMinimumHeight(26);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
            explainRefusedTyping(spin, field);
            row.editor = spin;
            break;
        }
        }
        row.editor->setObjectName(QString::fromStdString(field.key));
        // focusMoved looks for this property to learn which field holds the focus. It must equal
        // the row's key, or neither badge nor picture would light up.
        row.editor->setProperty("templateKey", QString::fromStdString(field.key));
        row.editor->setMinimumWidth(minWidth);
        row.editor->setMaximumWidth(maxWidth);
        // If the label holds a mnemonic, pressing it moves the focus to the editor.
        row.labelWidget->setBuddy(row.editor);
        rowLayout->addWidget(row.badge, 0, Qt::AlignVCenter);
        rowLayout->addWidget(row.labelWidget, 1);
        rowLayout->addWidget(row.editor, 0, Qt::AlignVCenter);
        layout->addWidget(row.rowWidget);
        // The row holds plain pointers; the widgets belong to their Qt parents and not to the
        // Page.
        built->rows.push_back(row);
    }
    // Stays hidden until openJob picks the visible page.
    built->widget->hide();
    pageHost->layout()->addWidget(built->widget);
    return *pages.emplace(index, std::move(built)).first->second;
}

// Reads the editors into one map of numbers: a check box gives 1 or 0 and a choice its index, so
// the third entry is 2. Hidden and disabled rows are included, so a generator finds their keys as
// well.
TemplateValues TemplateDialog::Page::values() const {
    TemplateValues values;
    for (const PageRow &row : rows) {
        double v = 0.0;
        if (const auto *real = qobject_cast<const QDoubleSpinBox *>(row.editor))
            v = real->value();
        else if (const auto *whole = qobject_cast<const QSpinBox *>(row.editor))
            v = whole->value();
        else if (const auto *box = qobject_cast<const QCheckBox *>(row.editor))
            v = box->isChecked() ? 1.0 : 0.0;
        else if (const auto *combo = qobject_cast<const QComboBox *>(row.editor))
            v = combo->currentIndex();
        values[row.key] = v;
    }
    return values;
}

// Finds the editor for a key on the open job's page. The result is null when no job has been
// opened, or when no row has that key, as with a heading.
QWidget *TemplateDialog::field(const std::string &key) const {
    const auto found = pages.find(currentJob);
    if (currentJob < 0 || found == pages.end())
        return nullptr;
    for (const PageRow &row : found->second->rows)
        if (row.key == key)
            return row.editor;
    return nullptr;
}

// Values as they stand in the editors, or an empty map before a job is opened.
TemplateValues TemplateDialog::currentValues() const {
    const auto found = pages.find(currentJob);
    return currentJob < 0 || found == pages.end() ? TemplateValues() : found->second->values();
}

// Generates the section afresh from the editors, not from what refresh last drew. Errors of the
// generator reach the caller, whereas refresh turns them into a message.
slope_stability::GeneratedSection TemplateDialog::build() const {
    if (currentJob < 0)
        throw std::invalid_argument("no template chosen");
    return jobs()[static_cast<std::size_t>(currentJob)].generate(currentValues());
}

// Gives the caller a function for the water line between a bank and a river level, or an empty one
// when no job is open or the job has none. Callers must test it before calling.
std::function<std::optional<TemplateWaterLine>(double, double)> TemplateDialog::bankWater() const {
    const auto found = pages.find(currentJob);
    if (currentJob < 0 || found == pages.end())
        return {};
    const JobDef::WaterLine &line = jobs()[static_cast<std::size_t>(currentJob)].waterLine;
    if (!line)
        return {};
    // Both captures are copies, so the function keeps the values of this moment and can be called
    // after the dialog is gone.
    return [line, values = found->second->values()](double bank, double river) { return line(values, bank, river); };
}

// Routes the guard's message about a refused number to the dialog's own label. A spin box without
// a guard is left as it is.
void TemplateDialog::explainRefusedTyping(QAbstractSpinBox *spin, const FieldDef &field) {
    TypedNumberGuard *guard = TypedNumberGuard::of(spin);
    if (!guard)
        return;
    // The dialog says it on its own line, beside the rows, where it stays while the user reads on.
    guard->setNoteShown(false);
    guard->setFieldName(field.label);
    // The fields share one label: the latest refusal replaces the one before, and a number
    // accepted in any field clears it.
    connect(guard, &TypedNumberGuard::refused, this, [this](const QString &sentence) {
        typedValueLabel->setText(sentence);
        typedValueLabel->show();
    });
    connect(guard, &TypedNumberGuard::taken, this, [this] {
        typedValueLabel->clear();
        typedValueLabel->hide();
    });
}

// Accepting from the cards page first opens the selected job, so that currentJob and its page
// exist when build() is called afterwards.
void TemplateDialog::accept() {
    if (stack->currentIndex() == 0 && cardList->currentRow() >= 0)
        openJob(cardList->currentRow());
    QDialog::accept();
}

// Runs on each change of an editor and on opening a job. It reads the values once, then updates
// the rows, picture, messages and highlight from that single reading.
void TemplateDialog::refresh() {
    const auto found = pages.find(currentJob);
    if (currentJob < 0 || found == pages.end())
        return;
    const JobDef &job = jobs()[static_cast<std::size_t>(currentJob)];
    const Page &open = *found->second;
    const TemplateValues values = open.values();
    for (const PageRow &row : open.rows) {
        // A job without these functions shows and enables its rows throughout. Both get the full
        // set of values, so one field can decide whether another appears.
        row.rowWidget->setVisible(!job.shown || job.shown(row.key, values));
        row.editor->setEnabled(!job.enabled || job.enabled(row.key, values));
    }

    try {
        const slope_stability::GeneratedSection section = job.generate(values);
        std::vector<TemplateMark> marks;
        // The marks need the finished section, so they come second. An error in either step ends
        // in the handler below, and the picture has not yet been touched.
        if (job.marks)
            marks = job.marks(values, section);
        picture->setSection(section, std::move(marks), QString());
        refusalLabel->clear();
        refusalLabel->hide();
        generateButton->setEnabled(true);
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        // The old section is taken away, so the picture does not go on showing something that no
        // longer matches the values.
        picture->setSection(std::nullopt, {}, message);
        refusalLabel->setText(tr("This section cannot be built: %1").arg(message));
        refusalLabel->show();
        // Switches off the way to accept until a later change builds again.
        generateButton->setEnabled(false);
    }

    // A warning is advice and leaves Generate as it is. It is worked out outside the try block, so
    // it appears beside a refusal too.
    const QString warning = job.warning ? job.warning(values) : QString();
    warningLabel->setText(warning);
    warningLabel->setVisible(!warning.isEmpty());
    noteLabel->setText(job.note ? job.note(values) : QString());
    // Applies the highlight again now that the section has been replaced, even though the focus
    // itself has not moved.
    focusMoved(QApplication::focusWidget());
}

// Lights up the field being edited, both in the picture and on its badge. Focus on something else
// in the dialog, or on nothing at all, leaves the key empty and clears the highlight.
void TemplateDialog::focusMoved(QWidget *widget) {
    std::string key;
    // The focus can sit on a child inside an editor, so the search climbs through the parents and
    // stops at the dialog.
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        const QVariant value = w->property("templateKey");
        if (value.isValid()) {
            key = value.toString().toStdString();
            break;
        }
    }
    // Focus that moves into another window leaves the highlight as it was.
    if (widget && widget->window() != this)
        return;
    picture->setFocusKey(key);
    const auto found = pages.find(currentJob);
    if (currentJob < 0 || found == pages.end())
        return;
    for (const PageRow &row : found->second->rows) {
        const bool hot = !key.empty() && row.key == key;
        // A new badge does not have the property yet, so it passes the test below and gets its
        // first style, hot or not.
        const QVariant was = row.badge->property("hot");
        if (was.isValid() && was.toBool() == hot)
            continue; // restyling every badge on each keystroke is slow on long pages
        row.badge->setProperty("hot", hot);
        row.badge->setStyleSheet(QLatin1String(hot ? kHotBadge : kBadge));
    }
}

} // namespace tarvelo
