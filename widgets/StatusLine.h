#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarvelo {

// A one-line label that shows its whole text when it fits and elides it at the right otherwise,
// with the whole text as its tool tip while it is cut.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    ~ElidedLabel() override;

    void setFullText(const QString &text);
    QString fullText() const { return fullText_; }
    // The full text elided to the width of the contents rectangle, as painted.
    QString shownText() const;
    void refreshToolTip();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString fullText_;
};

// What the status line needs of a summary of a status message: its lines, its alerts, the
// lines the one-line bar passes over, and the rich text shown in the summary label.
struct StatusLineSummary {
    QStringList lines;
    QStringList alerts;
    QStringList passOver;
    QString html;
};

// Summarises the plain text of a status message. The window hands in the run log's summariser;
// widgets know nothing of run logs.
using StatusSummariser = std::function<StatusLineSummary(const QString &plainText)>;

// The one message area of the window: the message itself (this label), a one-line bar for the
// status bar, and an optional summary label. Callers set the kind's style sheet first
// ("color: #060;" done, "#069" information, "#a60" warning, "#a00" error, "#666" neutral,
// empty plain), then the text. Messages are plain text; a caller whose message is markup (with
// every outside text in it escaped) sets Qt::RichText or Qt::AutoText with setTextFormat first.
class StatusLine : public QLabel {
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);
    ~StatusLine() override;

    // These hide QLabel's own: hold a StatusLine by its own type.
    void setText(const QString &message);
    void clear();
    void setStyleSheet(const QString &sheet);

    // A one-off text for the bar in place of the message, until the next setText or clear.
    void setBarText(const QString &text);

    // The bar; not owned: whoever places it (the status bar) owns it.
    ElidedLabel *bar() const { return bar_.data(); }

    void setSummaryLabel(QLabel *label);
    void setSummaryShown(bool shown);
    void setSummariser(StatusSummariser summariser);

    void refreshSummary();
    void refreshBar();

    bool isAlert() const { return alert_; }

private:
    QString plainMessage() const;

    QPointer<ElidedLabel> bar_; // owned by whoever places it; guarded, as it may go first
    QLabel *summaryLabel_ = nullptr;
    QString barLine_;
    bool everythingSkipped_ = false;
    QString barText_;
    bool summaryShown_ = true;
    bool alert_ = false;
    StatusSummariser summariser_;
};

} // namespace tarvelo
