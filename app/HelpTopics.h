#pragma once

#include "widgets/HelpWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QWidget;

// The window's help: the topics every page registers from its explanatory labels, the "(?)"
// links that open them, the help window that shows them (made on first use, a child of the
// window), and the hint labels whose visibility is switched together.
class HelpTopics : public QObject {
    Q_OBJECT

public:
    explicit HelpTopics(QWidget *window);

    // Appends a topic, or puts a topic of the input panel at its place among the panel's topics
    // already registered (see panelTopicOrder). An id registered before is not checked for.
    void addHelpTopic(const QString &id, const QString &title, const QString &body);
    // Registers the label's text as the body of topic `id` and turns the label into its link.
    void helpTopic(QLabel *label, const QString &id, const QString &title);
    // Opens the help window at topic `id`, or at the first topic when no topic has that id.
    void showHelp(const QString &id);
    void registerHint(QLabel *label);
    // Shows or hides every hint label that still exists, as showHelpTexts() says.
    void applyHelpTextVisibility();

    bool hasTopic(const QString &id) const;
    // The input panel's topics in the order the help window lists them. Each page registers its
    // own topics while it is built, and the pages are built in rail order, which is not this
    // order (the Loads and Water pages' topics interleave with others); so wherever a page's
    // topic is registered, it lands in its place, and the panel's topics stay one block.
    static const QStringList &panelTopicOrder();
    const std::vector<tarvelo::HelpTopic> &topics() const { return topics_; }
    const std::vector<QPointer<QLabel>> &hintLabels() const { return hintLabels_; }
    bool showHelpTexts() const { return showHelpTexts_; }
    // Null until help is first asked for.
    tarvelo::HelpWindow *helpWindow() const { return helpWindow_; }

private:
    QWidget *window_ = nullptr;
    std::vector<tarvelo::HelpTopic> topics_;
    tarvelo::HelpWindow *helpWindow_ = nullptr;
    std::vector<QPointer<QLabel>> hintLabels_;
    bool showHelpTexts_ = false;
};
