#include "widgets/WrapCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace tarvelo {

WrapCheckBox::WrapCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {
    // A plain check box will not go below one line's width; this one may, and grows taller.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapCheckBox::indicatorSpace() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

int WrapCheckBox::textHeight(int width) const {
    const int textWidth = std::max(1, width - indicatorSpace());
    return fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text()).height();
}

QSize WrapCheckBox::minimumSizeHint() const {
    // As narrow as the longest word.
    int widest = 0;
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    const QSize plain = QCheckBox::minimumSizeHint();
    return {std::min(plain.width(), indicatorSpace() + widest + 2), plain.height()};
}

int WrapCheckBox::heightForWidth(int width) const {
    // The plain box's height for one line, grown by the lines the text wraps onto.
    const int oneLine = QCheckBox::sizeHint().height();
    return oneLine + std::max(0, textHeight(width) - fontMetrics().height());
}

void WrapCheckBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString label = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    QRect textRect = rect();
    textRect.setLeft(indicatorSpace());
    painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, palette(), isEnabled(), label,
                         QPalette::WindowText);
}

bool WrapCheckBox::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}

} // namespace tarvelo
