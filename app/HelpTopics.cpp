#include "app/HelpTopics.h"

#include <QLabel>

#include <algorithm>

HelpTopics::HelpTopics(QWidget *window) : QObject(window), window_(window) {}

void HelpTopics::addHelpTopic(const QString &id, const QString &title, const QString &body) {
    topics_.push_back(tarvelo::HelpTopic{id, title, body});
}

void HelpTopics::helpTopic(QLabel *label, const QString &id, const QString &title) {
    addHelpTopic(id, title, label->text());
    label->setObjectName(QStringLiteral("helpLink"));
    label->setProperty("helpTopic", id);
    label->setWordWrap(false);
    label->setTextFormat(Qt::RichText);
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
    helpWindow_->setTopics(topics_);
    helpWindow_->showTopic(id);
}

void HelpTopics::registerHint(QLabel *label) {
    hintLabels_.erase(std::remove_if(hintLabels_.begin(), hintLabels_.end(),
                                     [](const QPointer<QLabel> &hint) { return hint.isNull(); }),
                      hintLabels_.end());
    hintLabels_.emplace_back(label);
}

void HelpTopics::applyHelpTextVisibility() {
    for (const QPointer<QLabel> &hint : hintLabels_) {
        if (hint)
            hint->setVisible(showHelpTexts_);
    }
}

bool HelpTopics::hasTopic(const QString &id) const {
    return std::any_of(topics_.begin(), topics_.end(),
                       [&id](const tarvelo::HelpTopic &topic) { return topic.id == id; });
}
