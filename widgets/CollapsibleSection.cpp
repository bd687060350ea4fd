/*
 * Builds a foldable block from a header, which holds an arrow button and a summary label, and a
 * body that is shown only while open. The state is one flag, expanded_. Whatever changes it, be it
 * the button, a click on the header or a call, then runs applyState() to bring the widgets in
 * line, remember() to store it, and emits expandedChanged. Nothing is stored until
 * setSettingsKey() has given a key, and giving one may itself open or fold the section.
 */
#include "widgets/CollapsibleSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvelo {

CollapsibleSection::CollapsibleSection(const QString &title, QWidget *parent)
    : QWidget(parent), header_(new QWidget(this)), toggle_(new QToolButton(header_)), summary_(new QLabel(header_)),
      body_(new QWidget(this)), bodyLayout_(new QVBoxLayout(body_)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(body_);

    header_->setObjectName(QStringLiteral("sectionHeader"));
    header_->setAttribute(Qt::WA_StyledBackground, true);
    header_->setCursor(Qt::PointingHandCursor);
    auto *headerLayout = new QHBoxLayout(header_);
    headerLayout->setContentsMargins(0, 4, 0, 4);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(toggle_);
    headerLayout->addStretch();
    headerLayout->addWidget(summary_);

    toggle_->setObjectName(QStringLiteral("sectionToggle"));
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setArrowType(Qt::RightArrow);
    toggle_->setText(title);
    toggle_->setCheckable(true);
    toggle_->setAutoRaise(true);
    toggle_->setFocusPolicy(Qt::TabFocus);

    summary_->setObjectName(QStringLiteral("sectionSummary"));
    summary_->setWordWrap(true);
    summary_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    body_->setObjectName(QStringLiteral("sectionBody"));
    bodyLayout_->setContentsMargins(0, 2, 0, 8);
    bodyLayout_->setSpacing(4);

    connect(toggle_, &QToolButton::toggled, this, &CollapsibleSection::setExpanded);
    header_->installEventFilter(this);
    summary_->installEventFilter(this);
    applyState();
}

CollapsibleSection::~CollapsibleSection() = default;

void CollapsibleSection::setTitle(const QString &title) {
    toggle_->setText(title);
}

QString CollapsibleSection::title() const {
    return toggle_->text();
}

void CollapsibleSection::setSummary(const QString &text) {
    summary_->setText(text);
    applyState();
}

QString CollapsibleSection::summary() const {
    return summary_->text();
}

// An unchanged state returns early, so it is neither stored again nor announced.
void CollapsibleSection::setExpanded(bool expanded) {
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    applyState();
    remember();
    Q_EMIT expandedChanged(expanded_);
}

void CollapsibleSection::toggle() {
    expanded_ = !expanded_;
    applyState();
    remember();
    Q_EMIT expandedChanged(expanded_);
}

// A stored value goes through setExpanded(), so listeners hear of a change and remember() writes
// the same value back. With no stored value the present state stays and is not stored yet.
void CollapsibleSection::setSettingsKey(const QString &key) {
    settingsKey_ = key.isEmpty() ? QString() : QStringLiteral("ui/sections/") + key;
    if (settingsKey_.isEmpty())
        return;
    const QSettings settings;
    if (settings.contains(settingsKey_))
        setExpanded(settings.value(settingsKey_).toBool());
}

void CollapsibleSection::remember() {
    if (settingsKey_.isEmpty())
        return;
    QSettings settings;
    settings.setValue(settingsKey_, expanded_);
}

void CollapsibleSection::applyState() {
    // setChecked() would otherwise emit toggled and call setExpanded() from within this update.
    // The earlier blocking state is put back rather than cleared.
    const bool wasBlocked = toggle_->blockSignals(true);
    toggle_->setChecked(expanded_);
    toggle_->blockSignals(wasBlocked);
    toggle_->setArrowType(expanded_ ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(expanded_);
    summary_->setVisible(!expanded_ && !summary_->text().isEmpty());
    header_->setProperty("expanded", expanded_);
    // A style sheet rule that selects on the expanded property is matched again only when the
    // widget is polished anew.
    header_->style()->unpolish(header_);
    header_->style()->polish(header_);
    header_->update();
}

bool CollapsibleSection::eventFilter(QObject *watched, QEvent *event) {
    // The toggle button is not watched: it handles its own clicks, so one click does not flip the
    // state twice.
    if ((watched == header_ || watched == summary_) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        setExpanded(!expanded_);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvelo
