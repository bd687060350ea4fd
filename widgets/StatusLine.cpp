/*
 * Shows one status message in up to three places: the label itself, the elided one-line bar and an
 * optional summary label. A new message runs refreshSummary before refreshBar, and that order
 * matters because the first works out barLine_ and everythingSkipped_, which the second reads.
 * ElidedLabel keeps the bar's full text and cuts it to the current width whenever it paints.
 */
#include "widgets/StatusLine.h"

#include "widgets/PlainToolTip.h"
#include "widgets/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>

namespace tarvelo {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent) {
    // The Ignored policy lets a layout make the label narrower than its text; otherwise a long
    // message would hold the window wide instead of being elided.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

ElidedLabel::~ElidedLabel() = default;

void ElidedLabel::setFullText(const QString &text) {
    fullText_ = text;
    refreshToolTip();
    update();
}

QString ElidedLabel::shownText() const {
    const int width = qMax(0, contentsRect().width());
    return fontMetrics().elidedText(fullText_, Qt::ElideRight, width);
}

// Whether the text is cut depends on both text and width, so this runs after setFullText and after
// each resize. An empty tool tip means the whole text is already in view.
void ElidedLabel::refreshToolTip() {
    setToolTip(shownText() == fullText_ ? QString() : plainToolTip(fullText_));
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(fullText_) + 8, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {40, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().brush(QPalette::Current, foregroundRole()).color());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    refreshToolTip();
}

StatusLine::StatusLine(QWidget *parent) : QLabel(parent), bar_(new ElidedLabel(nullptr)) {
    bar_->setObjectName(QStringLiteral("statusBarMessage"));
    // Messages carry outside text (file, layer and case names, exception texts): shown as plain
    // text unless a caller that built its own escaped markup asks for rich text.
    setTextFormat(Qt::PlainText);
}

// The bar is not deleted here: the status bar it was placed in owns it.
StatusLine::~StatusLine() = default;

QString StatusLine::plainMessage() const {
    const QString message = QLabel::text();
    // Mirrors how QLabel itself decides on AutoText, so the summariser and the bar get the text as
    // the user reads it, without tags.
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(message));
    if (!rich)
        return message;
    QTextDocument document;
    document.setHtml(message);
    return document.toPlainText();
}

void StatusLine::setText(const QString &message) {
    QLabel::setText(message);
    barText_.clear();
    refreshSummary();
    refreshBar();
}

void StatusLine::clear() {
    QLabel::clear();
    barText_.clear();
    refreshSummary();
    refreshBar();
}

void StatusLine::setStyleSheet(const QString &sheet) {
    theme::setSheet(this, sheet);
    if (summaryLabel_)
        theme::setSheet(summaryLabel_, sheet.contains(QLatin1String("#a60")) ? QString() : sheet);
    // Warnings and errors both count as alerts and turn the bar dark red; a sheet such as "color:
    // #060;" leaves the bar with an empty sheet.
    alert_ = sheet.contains(QLatin1String("#a00"), Qt::CaseInsensitive) ||
             sheet.contains(QLatin1String("#a60"), Qt::CaseInsensitive);
    if (bar_)
        theme::setSheet(bar_.data(), alert_ ? QStringLiteral("color: #8b0000;") : QString());
}

void StatusLine::setBarText(const QString &text) {
    barText_ = text;
    refreshBar();
}

void StatusLine::setSummaryLabel(QLabel *label) {
    summaryLabel_ = label;
    refreshSummary();
    refreshBar();
}

// No refreshBar is needed: the flag decides only the label's visibility, and the bar still uses
// the summary's line while the label is hidden.
void StatusLine::setSummaryShown(bool shown) {
    summaryShown_ = shown;
    refreshSummary();
}

void StatusLine::setSummariser(StatusSummariser summariser) {
    summariser_ = std::move(summariser);
    refreshSummary();
    refreshBar();
}

void StatusLine::refreshSummary() {
    barLine_.clear();
    everythingSkipped_ = false;
    if (!summaryLabel_)
        return;
    const StatusLineSummary summary = summariser_ ? summariser_(plainMessage()) : StatusLineSummary{};
    summaryLabel_->setText(summary.html);
    summaryLabel_->setVisible(summaryShown_ && (!summary.lines.isEmpty() || !summary.alerts.isEmpty()));
    // The bar gets the first line not passed over, then the first alert. With lines A and B and
    // passOver holding A, barLine_ is B; with both passed over and no alerts it stays empty.
    for (const QString &line : summary.lines) {
        if (!summary.passOver.contains(line, Qt::CaseSensitive)) {
            barLine_ = line;
            break;
        }
    }
    if (barLine_.isEmpty() && !summary.alerts.isEmpty())
        barLine_ = summary.alerts.first();
    // Tells "all passed over" apart from "no summary": in the first case refreshBar shows an empty
    // bar instead of falling back to the message.
    everythingSkipped_ = barLine_.isEmpty() && !summary.passOver.isEmpty();
}

void StatusLine::refreshBar() {
    if (!bar_)
        return; // its owner already deleted it
    if (!barText_.isEmpty()) {
        bar_->setFullText(barText_);
        return;
    }
    // Last choice, after barText_ and the summary's line: the message itself, with each line break
    // widened to three spaces so that joined lines stay distinguishable.
    QString oneLine = plainMessage();
    oneLine.replace(QLatin1Char('\n'), QStringLiteral("   "));
    if (summaryLabel_ && (!barLine_.isEmpty() || everythingSkipped_))
        bar_->setFullText(barLine_);
    else
        bar_->setFullText(oneLine.trimmed());
}

} // namespace tarvelo
