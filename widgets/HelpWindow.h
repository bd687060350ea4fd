#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace tarvelo {

// One help topic; the body is plain text (markup shows as text).
struct HelpTopic {
    QString id;
    QString title;
    QString body;
};

// The non-modal help window: a search field, the topic titles and the page of the chosen topic.
class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);
    ~HelpWindow() override;

    void setTopics(const std::vector<HelpTopic> &topics);
    // Clears the filter, shows the last topic with this id (the first topic when none has it)
    // and brings the window up.
    void showTopic(const QString &id);
    void showRow(int row);
    // Hides the rows whose title and body do not contain every word of text (any letter case).
    void filter(const QString &text);

    QString currentTopicId() const;
    QStringList visibleTopicIds() const;

private:
    const HelpTopic *topicOf(const QString &id, bool last) const;

    std::vector<HelpTopic> topics_;
    QLineEdit *filterEdit_ = nullptr;
    QListWidget *topicList_ = nullptr;
    QTextBrowser *page_ = nullptr;
};

} // namespace tarvelo
