#pragma once
// How a row of the case list is drawn: the case name at the left and its F.S. (or "not run") at
// the right of one line, the name shortened when the two do not fit. The item's text holds both,
// the name before the first tab and the F.S. text after it.
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

class QFontMetrics;

namespace tarvelo {

// Where one row's two texts go, and the name as it fits.
struct CaseRowLayout {
    QRect nameRect;
    QString nameText; // the name, elided when it is wider than nameRect
    QRect fsRect;
    QString fsText;
};

class CaseListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    CaseRowLayout layoutFor(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The name shortened to width: a clone's " (copy N)" tail stays whole while the head before it
    // still shows at least "M…"; otherwise the middle of the name goes (for a clone) or its end.
    static QString elideName(const QString &name, const QFontMetrics &metrics, int width);
    // The option of index as the delegate prepares it (its tick box among its features).
    QStyleOptionViewItem optionFor(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace tarvelo
