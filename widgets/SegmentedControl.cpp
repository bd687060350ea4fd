/*
 * Presents a row of tool buttons as one control that works either as a one-of-many choice or as
 * independent toggles. The button group does the checking, and its idToggled signal leads to
 * onGroupToggled, which emits currentIndexChanged or segmentToggled depending on the mode. Mouse,
 * keyboard and setCurrentIndex thus share one path. A button's group id equals its position in
 * buttons_, toolTips_ and disabledReasons_, so these lists must grow and empty together.
 */
#include "widgets/SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

namespace tarvelo {

SegmentedControl::SegmentedControl(QWidget *parent) : QWidget(parent) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setProperty("hasFocus", false);
    connect(group_, &QButtonGroup::idToggled, this, &SegmentedControl::onGroupToggled);
}

SegmentedControl::SegmentedControl(const QStringList &texts, QWidget *parent) : SegmentedControl(parent) {
    for (const QString &text : texts)
        addSegment(text);
}

SegmentedControl::~SegmentedControl() = default;

int SegmentedControl::addSegment(const QString &text, const QIcon &icon) {
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("segment"));
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setText(text);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // In one-of-many mode the control holds the focus and the arrows move the choice.
    button->setFocusPolicy(group_->exclusive() ? Qt::NoFocus : Qt::StrongFocus);
    // Taken before the button is appended, so the first segment gets 0; the same number serves as
    // the group id and as the index into the three lists.
    const int index = count();
    buttons_.append(button);
    toolTips_.append(QString());
    disabledReasons_.append(QString());
    group_->addButton(button, index);
    layout_->addWidget(button);
    if (group_->exclusive() && current_ == -1) {
        // current_ already names it when the group reports the check: no signal for the
        // automatic first choice.
        current_ = index;
        button->setChecked(true);
    }
    refreshPositions();
    return index;
}

void SegmentedControl::setSegments(const QStringList &texts) {
    clear();
    for (const QString &text : texts)
        addSegment(text);
}

// Each button leaves the group before it is deleted. No signal reports that the choice is gone,
// and because current_ returns to -1, the next segment added in one-of-many mode becomes the
// silent first choice.
void SegmentedControl::clear() {
    for (QToolButton *button : std::as_const(buttons_)) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    toolTips_.clear();
    disabledReasons_.clear();
    current_ = -1;
}

void SegmentedControl::bindStack(QStackedWidget *stack) {
    if (!stack)
        return;
    // The stack is the context object, so the connection ends when the stack is destroyed. The
    // choice already made is shown directly below, because the automatic first choice sent no
    // signal.
    connect(this, &SegmentedControl::currentIndexChanged, stack, [this, stack](int n) { showStackPage(stack, n); });
    if (current_ >= 0 && current_ < stack->count())
        showStackPage(stack, current_);
}

void SegmentedControl::showStackPage(QStackedWidget *stack, int index) {
    if (index < 0 || index >= stack->count())
        return;
    // A stacked widget normally asks for room for its largest page. Pages with an Ignored policy
    // do not count in that, so the stack takes the size of the shown page; updateGeometry then
    // makes the parent layout ask again.
    for (int i = 0; i < stack->count(); ++i) {
        if (i == index)
            stack->widget(i)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        else
            stack->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    stack->setCurrentIndex(index);
    stack->updateGeometry();
}

void SegmentedControl::setExclusive(bool exclusive) {
    if (exclusive == group_->exclusive())
        return;
    if (exclusive) {
        group_->setExclusive(true);
        setFocusPolicy(Qt::StrongFocus);
        for (QToolButton *button : std::as_const(buttons_))
            button->setFocusPolicy(Qt::NoFocus);
        return;
    }
    // Exclusivity has to go first, as an exclusive group does not let its checked button be
    // unchecked. The group's signals are blocked while the buttons are cleared, so no
    // segmentToggled goes out for the change of mode.
    group_->setExclusive(false);
    setFocusPolicy(Qt::NoFocus);
    {
        const QSignalBlocker blocker(group_);
        for (QToolButton *button : std::as_const(buttons_)) {
            button->setFocusPolicy(Qt::StrongFocus);
            button->setChecked(false);
        }
    }
    current_ = -1;
}

bool SegmentedControl::isExclusive() const {
    return group_->exclusive();
}

QString SegmentedControl::currentText() const {
    return segmentText(current_);
}

QString SegmentedControl::segmentText(int index) const {
    return isValid(index) ? buttons_[index]->text() : QString();
}

bool SegmentedControl::isSegmentEnabled(int index) const {
    return isValid(index) && buttons_[index]->isEnabled();
}

bool SegmentedControl::isSegmentChecked(int index) const {
    return isValid(index) && buttons_[index]->isChecked();
}

// Searches from the neighbour of from in the direction of step and returns -1 at the end, without
// wrapping round. A step of 0 is refused because the loop would never advance.
int SegmentedControl::nextEnabled(int from, int step) const {
    if (step == 0)
        return -1;
    for (int i = from + step; i >= 0 && i < count(); i += step) {
        if (buttons_[i]->isEnabled())
            return i;
    }
    return -1;
}

void SegmentedControl::setCurrentIndex(int index) {
    if (!isValid(index) || index == current_)
        return;
    // Checking the button is all that is needed: the group reports it, and onGroupToggled updates
    // current_ and emits the signal.
    buttons_[index]->setChecked(true);
}

void SegmentedControl::setSegmentChecked(int index, bool checked) {
    if (!isValid(index) || group_->exclusive())
        return;
    buttons_[index]->setChecked(checked);
}

void SegmentedControl::setSegmentText(int index, const QString &text) {
    if (isValid(index))
        buttons_[index]->setText(text);
}

void SegmentedControl::setSegmentToolTip(int index, const QString &toolTip) {
    if (!isValid(index))
        return;
    toolTips_[index] = toolTip;
    applyToolTip(index);
}

void SegmentedControl::setSegmentEnabled(int index, bool enabled, const QString &reason) {
    if (!isValid(index))
        return;
    buttons_[index]->setEnabled(enabled);
    disabledReasons_[index] = reason;
    applyToolTip(index);
}

// The reason replaces the normal tooltip while the segment is disabled and has one. Both texts are
// kept apart, so enabling the segment brings its own tooltip back.
void SegmentedControl::applyToolTip(int index) {
    QToolButton *button = buttons_[index];
    const bool useReason = !button->isEnabled() && !disabledReasons_[index].isEmpty();
    button->setToolTip(useReason ? disabledReasons_[index] : toolTips_[index]);
}

// In one-of-many mode a change toggles two buttons, the old one off and the new one on. Only the
// second report counts, and a segment that current_ already names is not announced again.
void SegmentedControl::onGroupToggled(int id, bool checked) {
    if (!group_->exclusive()) {
        Q_EMIT segmentToggled(id, checked);
        return;
    }
    if (checked && id != current_) {
        current_ = id;
        Q_EMIT currentIndexChanged(id);
    }
}

void SegmentedControl::keyPressEvent(QKeyEvent *event) {
    if (!group_->exclusive()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Home:
        // Starting one place outside the row makes the first candidate index 0, and for End the
        // last index, so disabled segments at the edges are skipped as well.
        target = nextEnabled(-1, 1);
        break;
    case Qt::Key_End:
        target = nextEnabled(count(), -1);
        break;
    case Qt::Key_Left:
        // Left and Right follow the screen: in a right-to-left layout the next index lies to the
        // left, so the steps swap. Up and Down keep the index order.
        target = nextEnabled(current_, rightToLeft ? 1 : -1);
        break;
    case Qt::Key_Right:
        target = nextEnabled(current_, rightToLeft ? -1 : 1);
        break;
    case Qt::Key_Up:
        target = nextEnabled(current_, -1);
        break;
    case Qt::Key_Down:
        target = nextEnabled(current_, 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // With segment 1 of three current and segment 2 disabled, Right yields -1 and the choice
    // stays. The key is still accepted, so it does not pass on to the parent widget.
    if (target >= 0 && target != current_)
        buttons_[target]->setChecked(true);
    event->accept();
}

void SegmentedControl::focusInEvent(QFocusEvent *event) {
    setFocusLook(true);
    QWidget::focusInEvent(event);
}

void SegmentedControl::focusOutEvent(QFocusEvent *event) {
    setFocusLook(false);
    QWidget::focusOutEvent(event);
}

// A style sheet rule that depends on a property is not evaluated again when the property changes;
// unpolish and polish force that. The buttons are included because their look can depend on the
// parent's hasFocus.
void SegmentedControl::setFocusLook(bool focused) {
    setProperty("hasFocus", focused);
    style()->unpolish(this);
    style()->polish(this);
    for (QToolButton *button : std::as_const(buttons_)) {
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->update();
    }
    update();
}

// Tells the style where each button stands: three segments get "first", "middle" and "last", a
// single one "only". It goes over the whole row after an addition, since the former last button
// has become a middle one.
void SegmentedControl::refreshPositions() {
    const int n = count();
    for (int i = 0; i < n; ++i) {
        QToolButton *button = buttons_[i];
        const char *position = n == 1 ? "only" : i == 0 ? "first" : i == n - 1 ? "last" : "middle";
        button->setProperty("position", QString::fromLatin1(position));
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->update();
    }
}

} // namespace tarvelo
