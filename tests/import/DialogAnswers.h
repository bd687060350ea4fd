#pragma once
// Answers the modal dialogs and message boxes a command opens, in the order they come, each by its
// title. A dialog nobody expected is cancelled (so a test cannot hang) and recorded.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <utility>

class DialogAnswers : public QObject {
public:
    using Answer = std::function<void(QDialog *)>;

    DialogAnswers() {
        connect(&timer_, &QTimer::timeout, this, &DialogAnswers::poll);
        timer_.start(5);
    }

    void expect(const QString &title, Answer answer) { queue_.emplace_back(title, std::move(answer)); }
    // A message box of that title: its text is kept in boxText, and it is closed with OK.
    void expectBox(const QString &title) {
        expect(title, [this](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            boxText = box ? box->text() : QString();
            boxObjectName = dialog->objectName();
            dialog->accept();
        });
    }
    bool allAnswered() const { return queue_.empty() && unexpected.isEmpty(); }

    QStringList unexpected; // titles of dialogs that came with no answer waiting (or another title)
    QString boxText;
    QString boxObjectName;

private:
    void poll() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool() || !dialog->isVisible())
            return;
        dialog->setProperty("answered", true);
        if (queue_.empty() || queue_.front().first != dialog->windowTitle()) {
            unexpected << dialog->windowTitle();
            dialog->reject();
            return;
        }
        Answer answer = std::move(queue_.front().second);
        queue_.pop_front();
        answer(dialog);
    }

    QTimer timer_;
    std::deque<std::pair<QString, Answer>> queue_;
};
