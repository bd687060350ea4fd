/*
 * Lays out and paints one row of the case list. The layout splits the item's text at the first
 * tab, measures the F.S. text, keeps that much room at the right and shortens the name to what is
 * left. Painting lets the style draw the row without its text, then draws the two texts into the
 * rectangles of the layout. The layout needs no painter, so it can be asked for on its own.
 */
#include "results/CaseListDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

namespace tarvelo {

namespace {

// The tail cloneCaseName gives a copy: kept readable, since it is what tells copies apart.
const QRegularExpression &copyTail() {
    // Built once and kept for later calls. The $ ties the match to the end, so "A (copy 2) wet"
    // has no tail to protect.
    static const QRegularExpression tail(QStringLiteral(" \\(copy \\d+\\)$"));
    return tail;
}

} // namespace

QStyleOptionViewItem CaseListDelegate::optionFor(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem prepared(option);
    initStyleOption(&prepared, index);
    return prepared;
}

QString CaseListDelegate::elideName(const QString &name, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const QRegularExpressionMatch tail = copyTail().match(name);
    if (!tail.hasMatch())
        return metrics.elidedText(name, Qt::ElideRight, width);
    // With a width of 100 and a tail 60 wide, the head gets 40. If that does not exceed the width
    // of "M…", the tail is not kept whole and the middle of the full name is cut instead.
    const int room = width - metrics.horizontalAdvance(tail.captured(0));
    if (room > metrics.horizontalAdvance(QStringLiteral("M\u2026")))
        return metrics.elidedText(name.left(tail.capturedStart(0)), Qt::ElideRight, room) + tail.captured(0);
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

CaseRowLayout CaseListDelegate::layoutFor(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const QStyleOptionViewItem prepared = optionFor(option, index);
    const int tab = prepared.text.indexOf(QLatin1Char('\t'));
    const QString name = tab < 0 ? prepared.text : prepared.text.left(tab);
    CaseRowLayout layout;
    layout.fsText = tab < 0 ? QString() : prepared.text.mid(tab + 1);

    const QStyle *style = prepared.widget ? prepared.widget->style() : QApplication::style();
    // The prepared option carries the tick box, so the style's text rectangle starts to the right
    // of it.
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &prepared, prepared.widget);
    const QFontMetrics metrics(prepared.font);
    // The F.S. stays inside the visible width, one space clear of the edge, whatever the item's
    // own rectangle says (it may run under a vertical scroll bar).
    if (const auto *view = qobject_cast<const QAbstractItemView *>(prepared.widget)) {
        const int right = view->viewport()->width() - 1 - metrics.horizontalAdvance(QLatin1Char(' '));
        if (right < text.right())
            text.setRight(right);
    }

    const int gap = metrics.horizontalAdvance(QStringLiteral("  "));
    const int fsWidth = layout.fsText.isEmpty() ? 0 : metrics.horizontalAdvance(layout.fsText);
    // QRect's right edge is inclusive, hence the + 1. With text from 20 to 219, an F.S. 40 wide
    // and a gap of 8, the F.S. takes 180 to 219 and the name is 152 wide, 20 to 171.
    layout.fsRect = QRect(QPoint(text.right() - fsWidth + 1, text.top()), QPoint(text.right(), text.bottom()));
    int nameWidth = (text.right() - text.left() + 1) - fsWidth;
    if (!layout.fsText.isEmpty())
        nameWidth -= gap;
    // A row narrower than its F.S. would give a negative width here.
    nameWidth = std::max(nameWidth, 0);
    layout.nameRect = QRect(text.left(), text.top(), nameWidth, text.height());
    layout.nameText = elideName(name, metrics, nameWidth);
    return layout;
}

void CaseListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem prepared = optionFor(option, index);
    // Takes the caller's option, not the prepared one: layoutFor prepares its own copy, which
    // still has the text that is cleared below.
    const CaseRowLayout layout = layoutFor(option, index);

    // Background, selection, focus frame and tick box as the style draws them; the texts below.
    prepared.text.clear();
    const QStyle *style = prepared.widget ? prepared.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &prepared, painter, prepared.widget);

    painter->save();
    painter->setFont(prepared.font);
    QPalette::ColorGroup group = QPalette::Disabled;
    if (prepared.state.testFlag(QStyle::State_Enabled))
        group = prepared.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const QPalette::ColorRole role =
        prepared.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->setPen(prepared.palette.color(group, role));
    painter->drawText(layout.nameRect, Qt::AlignLeft | Qt::AlignVCenter, layout.nameText);
    painter->drawText(layout.fsRect, Qt::AlignRight | Qt::AlignVCenter, layout.fsText);
    painter->restore();
}

} // namespace tarvelo
