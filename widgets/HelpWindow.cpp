/*
 * Shows help topics as a list beside a page, narrowed by a search field. setTopics copies the
 * topics and gives each row its topic's id; filter hides rows by their text, and showRow looks the
 * id up again to fill the page. Typing and moving the current row reach filter and showRow through
 * signals. Topics must be set before showTopic has a row to choose.
 */
#include "widgets/HelpWindow.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace tarvelo {

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent), filterEdit_(new QLineEdit(this)), topicList_(new QListWidget(this)),
      page_(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("Tarvelo2026 help"));
    setObjectName(QStringLiteral("helpWindow"));
    setModal(false);
    resize(820, 560);

    auto *layout = new QVBoxLayout(this);
    filterEdit_->setObjectName(QStringLiteral("helpFilter"));
    filterEdit_->setPlaceholderText(tr("Search help topics"));
    filterEdit_->setClearButtonEnabled(true);
    layout->addWidget(filterEdit_, 0);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    topicList_->setObjectName(QStringLiteral("helpTopicList"));
    page_->setObjectName(QStringLiteral("helpPage"));
    page_->setOpenExternalLinks(false);
    splitter->addWidget(topicList_);
    splitter->addWidget(page_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 580});
    layout->addWidget(splitter, 1);

    connect(filterEdit_, &QLineEdit::textChanged, this, &HelpWindow::filter);
    connect(topicList_, &QListWidget::currentRowChanged, this, &HelpWindow::showRow);
}

HelpWindow::~HelpWindow() = default;

// The pointer leads into topics_, so it holds only until setTopics replaces the vector. For ids a,
// b, a, looking up a stops at index 0 when last is false and goes on to index 2 when it is true.
// Null when no topic has the id.
const HelpTopic *HelpWindow::topicOf(const QString &id, bool last) const {
    const HelpTopic *found = nullptr;
    for (const HelpTopic &topic : topics_) {
        if (topic.id == id) {
            found = &topic;
            if (!last)
                break;
        }
    }
    return found;
}

void HelpWindow::setTopics(const std::vector<HelpTopic> &topics) {
    topics_ = topics;
    {
        // Refilling moves the current row through every index; the filter below shows the page.
        const QSignalBlocker blocker(topicList_);
        topicList_->clear();
        for (const HelpTopic &topic : topics_) {
            // Naming the list as parent appends the item and gives the list ownership of it.
            auto *item = new QListWidgetItem(topic.title, topicList_);
            item->setData(Qt::UserRole, topic.id);
        }
    }
    // The search text outlives the refill, so it is applied to the new rows.
    filter(filterEdit_->text());
}

void HelpWindow::showRow(int row) {
    // currentRowChanged reports -1 when no row is current.
    if (row < 0 || row >= topicList_->count()) {
        page_->clear();
        return;
    }
    const HelpTopic *topic = topicOf(topicList_->item(row)->data(Qt::UserRole).toString(), false);
    if (!topic)
        return;
    // The title is escaped by hand; convertFromPlainText escapes the body itself and turns its
    // line breaks into markup.
    page_->setHtml(QStringLiteral("<h3>") + topic->title.toHtmlEscaped() + QStringLiteral("</h3>") +
                   Qt::convertFromPlainText(topic->body, Qt::WhiteSpaceNormal));
}

void HelpWindow::showTopic(const QString &id) {
    // Clearing a field that held text runs filter through textChanged, which unhides the rows
    // before one is chosen.
    filterEdit_->clear();
    int chosen = 0;
    for (int row = 0; row < topicList_->count(); ++row) {
        if (topicList_->item(row)->data(Qt::UserRole).toString() == id)
            chosen = row;
    }
    if (topicList_->count() > 0) {
        topicList_->setCurrentRow(chosen);
        // Called directly too, since setCurrentRow emits nothing when the row is already current.
        showRow(chosen);
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::filter(const QString &text) {
    // Blank text gives no words, and then every row matches.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int firstMatch = -1;
    for (int row = 0; row < topicList_->count(); ++row) {
        QListWidgetItem *item = topicList_->item(row);
        const HelpTopic *topic = topicOf(item->data(Qt::UserRole).toString(), true);
        // The newline stops a typed word from matching across the join: "plin" is not found in the
        // title "Slip" followed by the body "lines".
        const QString searched = topic ? topic->title + QLatin1Char('\n') + topic->body : QString();
        bool matches = true;
        for (const QString &word : words) {
            if (!searched.contains(word, Qt::CaseInsensitive)) {
                matches = false;
                break;
            }
        }
        item->setHidden(!matches);
        if (matches && firstMatch < 0)
            firstMatch = row;
    }
    const int current = topicList_->currentRow();
    // A current row that is still visible stays chosen while the user types.
    if (current < 0 || topicList_->item(current)->isHidden()) {
        if (firstMatch >= 0) {
            topicList_->setCurrentRow(firstMatch);
            showRow(firstMatch);
        } else {
            page_->clear();
        }
    }
}

// Empty without a current row. The id can be that of a hidden row, since filter leaves the current
// row alone when nothing matches.
QString HelpWindow::currentTopicId() const {
    const QListWidgetItem *item = topicList_->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QStringList HelpWindow::visibleTopicIds() const {
    QStringList ids;
    for (int row = 0; row < topicList_->count(); ++row) {
        if (!topicList_->item(row)->isHidden())
            ids << topicList_->item(row)->data(Qt::UserRole).toString();
    }
    return ids;
}

} // namespace tarvelo
