/*
 * Gathers help texts from labels, keeps them in a fixed reading order and shows them in one help
 * window. helpTopic() stores a label's text and turns the label into a link; following the link
 * leads to showHelp(), which hands over the whole list and opens the topic. Hint labels are a
 * separate list, shown or hidden together by one flag.
 */
#include "app/HelpTopics.h"

#include <QLabel>

#include <algorithm>
#include <cstddef>

HelpTopics::HelpTopics(QWidget *window) : QObject(window), window_(window) {}

// The position in this list is the rank addHelpTopic() sorts by, so topics may be registered in
// any order.
const QStringList &HelpTopics::panelTopicOrder() {
    static const QStringList order = {
        QStringLiteral("regions"),       QStringLiteral("materials"),        QStringLiteral("split-region"),
        QStringLiteral("live-loads"),    QStringLiteral("reinforcement"),    QStringLiteral("water-table"),
        QStringLiteral("seismic"),       QStringLiteral("tension-crack"),    QStringLiteral("crack-angle"),
        QStringLiteral("slice-diagram"), QStringLiteral("contours"),         QStringLiteral("axes"),
        QStringLiteral("direction"),     QStringLiteral("polyline-surface"), QStringLiteral("after-a-run")};
    return order;
}

void HelpTopics::addHelpTopic(const QString &id, const QString &title, const QString &body) {
    const tarvelo::HelpTopic topic{id, title, body};
    const QStringList &order = panelTopicOrder();
    const qsizetype rank = order.indexOf(id);
    // An id outside the list is still accepted and goes to the end, in order of arrival.
    if (rank < 0) {
        topics_.push_back(topic);
        return;
    }
    // Right after the panel topic ranked nearest below it; failing that, right before the one
    // ranked nearest above it; the first panel topic goes at the end.
    qsizetype below = -1;
    qsizetype above = order.size();
    std::size_t afterBelow = topics_.size();
    std::size_t atAbove = topics_.size();
    // With regions (0), seismic (6) and axes (11) present, water-table (5) finds regions below and
    // seismic above; both give index 1, and it lands between them.
    for (std::size_t i = 0; i < topics_.size(); ++i) {
        const qsizetype other = order.indexOf(topics_[i].id);
        if (other < 0)
            continue;
        // Equality counts as below, so a second topic with the same id is placed after the first
        // and replaces nothing.
        if (other <= rank && other > below) {
            below = other;
            afterBelow = i + 1;
        } else if (other > rank && other < above) {
            above = other;
            atAbove = i;
        }
    }
    const std::size_t place = below >= 0 ? afterBelow : atAbove;
    topics_.insert(topics_.begin() + static_cast<std::ptrdiff_t>(place), topic);
}

void HelpTopics::helpTopic(QLabel *label, const QString &id, const QString &title) {
    // Has to come first: the text read here is overwritten by the link further down.
    addHelpTopic(id, title, label->text());
    label->setObjectName(QStringLiteral("helpLink"));
    label->setProperty("helpTopic", id);
    label->setWordWrap(false);
    label->setTextFormat(Qt::RichText);
    // The id is escaped because the label now shows rich text. Following "help:axes" strips the
    // prefix and opens "axes".
    label->setText(QStringLiteral("<a href=\"help:%1\">(?)</a>").arg(id.toHtmlEscaped()));
    label->setToolTip(tr("Help: ") + title);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(label, &QLabel::linkActivated, this, [this](const QString &link) {
        static const QString prefix = QStringLiteral("help:");
        showHelp(link.startsWith(prefix) ? link.mid(prefix.size()) : link);
    });
}

void HelpTopics::showHelp(const QString &id) {
    if (!helpWindow_)
        helpWindow_ = new tarvelo::HelpWindow(window_);
    // Handed over on each call, so topics added after the window was made appear too.
    helpWindow_->setTopics(topics_);
    helpWindow_->showTopic(id);
}

void HelpTopics::registerHint(QLabel *label) {
    // Labels deleted since the last call have left null pointers; they are dropped here so the
    // list does not grow with them.
    hintLabels_.erase(std::remove_if(hintLabels_.begin(), hintLabels_.end(),
                                     [](const QPointer<QLabel> &hint) { return hint.isNull(); }),
                      hintLabels_.end());
    hintLabels_.emplace_back(label);
}

void HelpTopics::applyHelpTextVisibility() {
    for (const QPointer<QLabel> &hint : hintLabels_) {
        // A label may have been deleted after it was registered.
        if (hint)
            hint->setVisible(showHelpTexts_);
    }
}

bool HelpTopics::hasTopic(const QString &id) const {
    return std::any_of(topics_.begin(), topics_.end(),
                       [&id](const tarvelo::HelpTopic &topic) { return topic.id == id; });
}
