/*
 * Keeps dialogs within the screen by filtering the application's events: when a dialog window is
 * shown, eventFilter() passes it to fitDialog() unless it is of an exempt kind. fitDialog()
 * measures the room left inside the window frame, shrinks the dialog if it must, and places it.
 * When even the smallest size is too large, addScrollArea() rebuilds the dialog around a scroll
 * area, with the buttons found by takeButtonPart() kept below it. The scroll area is recorded in a
 * property of the dialog, which stops a second rebuild at the next show.
 */
#include "widgets/DialogFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QErrorMessage>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QWizard>

#include <algorithm>

namespace tarvelo {

namespace {

constexpr int kMinLeft = 8;
constexpr int kMinTop = 31;
constexpr int kMinRight = 8;
constexpr int kMinBottom = 8;

const char *const kScrollProperty = "tarveloFitScroll";

// The QPointer turns null when the application object deletes the fitter, its child, so
// installDialogFitter() can then install one for a new application object.
QPointer<DialogFitter> &theFitter() {
    static QPointer<DialogFitter> fitter;
    return fitter;
}

bool isExempt(const QWidget *w) {
    return qobject_cast<const QMessageBox *>(w) || qobject_cast<const QFileDialog *>(w) ||
           qobject_cast<const QColorDialog *>(w) || qobject_cast<const QFontDialog *>(w) ||
           qobject_cast<const QInputDialog *>(w) || qobject_cast<const QProgressDialog *>(w) ||
           qobject_cast<const QErrorMessage *>(w) || qobject_cast<const QWizard *>(w);
}

bool holdsButtonOrBox(QLayoutItem *item) {
    QWidget *w = item->widget();
    return w && (qobject_cast<QDialogButtonBox *>(w) || qobject_cast<QPushButton *>(w));
}

// Takes the button part off the end of layout: for a box layout, the last item (spacers
// skipped) that holds a button box or push button or is a button row, with every item after it;
// for other layouts the last item holding a button box alone.
std::vector<QLayoutItem *> takeButtonPart(QLayout *layout) {
    std::vector<QLayoutItem *> taken;
    int start = -1;
    if (qobject_cast<QBoxLayout *>(layout)) {
        for (int i = layout->count() - 1; i >= 0; --i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->spacerItem())
                continue;
            if (holdsButtonOrBox(item) || (item->layout() && isButtonRow(item->layout()))) {
                start = i;
                break;
            }
        }
        if (start < 0)
            return taken;
        // takeAt() moves the later items down, so the index stays at start: with 5 items and start
        // 3 it takes two and stops at a count of 3. The caller owns the taken items.
        while (layout->count() > start)
            taken.push_back(layout->takeAt(start));
        return taken;
    }
    for (int i = layout->count() - 1; i >= 0; --i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() && qobject_cast<QDialogButtonBox *>(item->widget())) {
            taken.push_back(layout->takeAt(i));
            break;
        }
    }
    return taken;
}

void addScrollArea(QDialog *dialog, QLayout *layout) {
    // Taken out before the layout moves to the page, which takes the widgets still in the layout
    // along as its children.
    std::vector<QLayoutItem *> buttons = takeButtonPart(layout);
    const QMargins margins = layout->contentsMargins();
    const int spacing = layout->spacing();

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tarveloFitPage"));
    page->setLayout(layout); // takes the layout off the dialog
    layout->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);

    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("tarveloFitScroll"));
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    // A widget holds one layout at a time; this works only because page->setLayout() has already
    // taken the old one off the dialog.
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll, 1);

    if (!buttons.empty()) {
        auto *area = new QWidget(dialog);
        area->setObjectName(QStringLiteral("tarveloFitButtons"));
        auto *areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(margins.left(), spacing < 1 ? 6 : spacing, margins.right(), margins.bottom());
        // Listed before the widgets change parent, since that hides them. Buttons that were hidden
        // already are not listed and so stay hidden.
        std::vector<QWidget *> shown;
        for (QLayoutItem *item : buttons)
            collectShown(item, shown);
        for (QLayoutItem *item : buttons) {
            if (QWidget *w = item->widget()) {
                // addWidget() makes a new item for the widget, so the old one is deleted once its
                // alignment has been read.
                areaLayout->addWidget(w, 0, item->alignment());
                delete item;
            } else if (QLayout *sub = item->layout()) {
                // The item is the layout itself; re-adding keeps it.
                areaLayout->addLayout(sub, 0);
            } else {
                areaLayout->addItem(item);
            }
        }
        outer->addWidget(area, 0);
        for (QWidget *w : shown)
            w->show();
        area->show();
    }
    scroll->show();
    dialog->setProperty(kScrollProperty, QVariant::fromValue<QObject *>(scroll));
}

} // namespace

bool DialogFitter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow() && !isExempt(dialog))
            fitDialog(dialog);
    }
    return QObject::eventFilter(watched, event);
}

void installDialogFitter() {
    if (theFitter() || !qApp)
        return;
    auto *fitter = new DialogFitter(qApp);
    qApp->installEventFilter(fitter);
    theFitter() = fitter;
}

QRect availableAreaFor(const QWidget *w) {
    const QWidget *owner = w && w->parentWidget() ? w->parentWidget()->window() : w;
    QScreen *screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 1024, 768);
    return screen->availableGeometry();
}

QMargins frameMarginsFor(const QWidget *w) {
    QMargins native;
    // The handle is missing until the native window exists; the lower bounds then apply alone. A
    // native top of 37 is kept, one of 0 becomes 31.
    if (w && w->windowHandle())
        native = w->windowHandle()->frameMargins();
    return {std::max(native.left(), kMinLeft), std::max(native.top(), kMinTop), std::max(native.right(), kMinRight),
            std::max(native.bottom(), kMinBottom)};
}

QRect frameRectFor(const QWidget *w) {
    return w->geometry().marginsAdded(frameMarginsFor(w));
}

QScrollArea *fittedScrollArea(const QDialog *dialog) {
    if (!dialog)
        return nullptr;
    return qobject_cast<QScrollArea *>(dialog->property(kScrollProperty).value<QObject *>());
}

bool isButtonRow(QLayout *layout) {
    if (!layout)
        return false;
    // Stays false for an empty layout or one of labels alone, which are not button rows.
    bool counted = false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->spacerItem())
            continue;
        if (QWidget *w = item->widget()) {
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QDialogButtonBox *>(w))
                counted = true;
            else if (!qobject_cast<QLabel *>(w))
                return false;
        } else if (QLayout *sub = item->layout()) {
            if (!isButtonRow(sub))
                return false;
            counted = true;
        }
    }
    return counted;
}

void collectShown(QLayoutItem *item, std::vector<QWidget *> &widgets) {
    if (!item)
        return;
    if (QWidget *w = item->widget()) {
        if (!w->isHidden())
            widgets.push_back(w);
    } else if (QLayout *layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i)
            collectShown(layout->itemAt(i), widgets);
    }
}

bool fitDialog(QDialog *dialog) {
    if (!dialog)
        return false;
    const QRect area = availableAreaFor(dialog);
    const QMargins margins = frameMarginsFor(dialog);
    // On a 1024 x 768 area with margins 8, 31, 8 and 8 the room is 1008 x 729.
    const int roomWidth = area.width() - margins.left() - margins.right();
    const int roomHeight = area.height() - margins.top() - margins.bottom();

    const QSize hint = dialog->minimumSizeHint();
    QSize wanted(std::max(dialog->width(), hint.width()), std::max(dialog->height(), hint.height()));
    const QSize least = hint.expandedTo(dialog->minimumSize());

    // Shrinking is needed when the wanted size exceeds the room, scrolling only when the least
    // size does. With a room height of 729, a wanted 900 and a least 500 only shrinks; a least of
    // 800 also scrolls.
    const bool mustShrink = roomHeight < wanted.height() || roomWidth < wanted.width();
    const bool mustScroll = roomHeight < least.height() || roomWidth < least.width();

    bool added = false;
    if (mustScroll && !fittedScrollArea(dialog) && dialog->layout()) {
        addScrollArea(dialog, dialog->layout());
        added = true;
        // The vertical bar takes its width from the content, so the wanted width grows by as much;
        // the room still caps it below.
        if (roomHeight < least.height()) {
            if (QScrollArea *scroll = fittedScrollArea(dialog))
                wanted.rwidth() += scroll->verticalScrollBar()->sizeHint().width();
        }
        // layout() is now the outer one; activating it settles the size limits it sets on the
        // dialog before they are read below.
        dialog->layout()->activate();
    }

    QSize outer;
    if (mustShrink) {
        const QSize minimum = dialog->minimumSize();
        // resize() does not go below the minimum size, so the minimum is lowered first; a side
        // that already fits keeps its value.
        if (roomHeight < minimum.height() || roomWidth < minimum.width())
            dialog->setMinimumSize(std::min(minimum.width(), roomWidth), std::min(minimum.height(), roomHeight));
        const QSize size(std::min(wanted.width(), roomWidth), std::min(wanted.height(), roomHeight));
        dialog->resize(size);
        outer = size.grownBy(margins);
    } else {
        // A dialog that fits and lies wholly on the screen keeps its place.
        if (area.contains(frameRectFor(dialog)))
            return added;
        outer = wanted.grownBy(margins);
    }

    QRect reference = area;
    if (QWidget *parent = dialog->parentWidget())
        reference = parent->window()->frameGeometry();
    const int centreX = (reference.left() + reference.right()) / 2;
    const int centreY = (reference.top() + reference.bottom()) / 2;
    // right() is the last pixel inside, hence the + 1. With an area from 0 to 1023, an outer width
    // of 816 and a centre of 900, 492 is clamped to 208. The inner max keeps the bounds in order
    // when the dialog is wider than the area; it then starts at the left edge.
    const int left =
        std::clamp(centreX - outer.width() / 2, area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int top =
        std::clamp(centreY - outer.height() / 2, area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    // move() places the frame's corner on a shown window but the client area on a hidden one;
    // aim at the client corner and allow for the difference.
    const QPoint client(left + margins.left(), top + margins.top());
    dialog->move(client - (dialog->geometry().topLeft() - dialog->pos()));
    return added;
}

} // namespace tarvelo
