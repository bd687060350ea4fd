#pragma once
// A step page read back as a list of lines, one per widget, spacing or stretch, in layout order:
// what a table of a page's groups and widgets says, for comparing with it. Group boxes and plain
// holder widgets are entered; every other widget is one line. A widget hidden when built ends its
// line with " (hidden)".
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>

namespace pagewalk {

inline bool hiddenWhenBuilt(const QWidget *widget) {
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
}

inline QString comboItems(const QComboBox *combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items.join(QLatin1Char('|'));
}

inline QString describe(const QWidget *widget) {
    const QString name = widget->objectName();
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        if (name == QLatin1String("helpLink"))
            return QStringLiteral("link ") + label->property("helpTopic").toString();
        return QStringLiteral("label ") + (name.isEmpty() ? label->text() : name);
    }
    if (qobject_cast<const QCheckBox *>(widget))
        return QStringLiteral("check %1 \"%2\"").arg(name, static_cast<const QCheckBox *>(widget)->text());
    if (auto *button = qobject_cast<const QPushButton *>(widget))
        return QStringLiteral("button %1 \"%2\"").arg(name, button->text());
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return QStringLiteral("combo %1 \"%2\"").arg(name, comboItems(combo));
    if (auto *segments = qobject_cast<const tarvelo::SegmentedControl *>(widget)) {
        QStringList texts;
        for (int i = 0; i < segments->count(); ++i)
            texts << segments->segmentText(i);
        return QStringLiteral("segments %1 \"%2\"").arg(name, texts.join(QLatin1Char('|')));
    }
    if (auto *table = qobject_cast<const QTableWidget *>(widget)) {
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
        return QStringLiteral("table %1 \"%2\"").arg(name, headers.join(QLatin1Char('|')));
    }
    if (auto *view = qobject_cast<const QTableView *>(widget)) {
        QStringList headers;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            headers << view->model()->headerData(c, Qt::Horizontal).toString();
        return QStringLiteral("table %1 \"%2\"").arg(name, headers.join(QLatin1Char('|')));
    }
    if (qobject_cast<const QAbstractSpinBox *>(widget))
        return QStringLiteral("spin ") + name;
    if (qobject_cast<const QLineEdit *>(widget))
        return QStringLiteral("edit ") + name;
    return QStringLiteral("widget ") + name;
}

inline void walk(const QLayout *layout, QStringList &lines);

inline void walkWidget(const QWidget *widget, QStringList &lines) {
    const QString hidden = hiddenWhenBuilt(widget) ? QStringLiteral(" (hidden)") : QString();
    if (auto *group = qobject_cast<const QGroupBox *>(widget)) {
        lines << QStringLiteral("group \"%1\"").arg(group->title()) + hidden;
        walk(group->layout(), lines);
        lines << QStringLiteral("end");
        return;
    }
    // A holder: a plain widget whose layout carries the widgets.
    if (widget->metaObject() == &QWidget::staticMetaObject && widget->layout()) {
        lines << QStringLiteral("holder ") + widget->objectName() + hidden;
        walk(widget->layout(), lines);
        lines << QStringLiteral("end");
        return;
    }
    lines << describe(widget) + hidden;
}

inline void walk(const QLayout *layout, QStringList &lines) {
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            walkWidget(widget, lines);
        } else if (QLayout *inner = item->layout()) {
            walk(inner, lines);
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            const bool stretch = spacer->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag ||
                                 spacer->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
            lines << (stretch ? QStringLiteral("stretch")
                              : QStringLiteral("spacing %1").arg(spacer->sizeHint().height()));
        }
    }
}

// The lines of everything in the widget's own layout.
inline QStringList lines(const QWidget *page) {
    QStringList result;
    walk(page->layout(), result);
    return result;
}

// The tool tip of the named child, or of segment `segment` of a segmented control.
inline QString toolTipOf(const QWidget *root, const QString &name, int segment = -1) {
    const QWidget *widget = root->findChild<QWidget *>(name);
    if (!widget)
        return QStringLiteral("(no %1)").arg(name);
    if (segment < 0)
        return widget->toolTip();
    const QList<QAbstractButton *> buttons = widget->findChildren<QAbstractButton *>(QStringLiteral("segment"));
    return segment < buttons.size() ? buttons[segment]->toolTip() : QStringLiteral("(no segment)");
}

// Clicks segment `index` of a segmented control, as the user would.
inline void clickSegment(tarvelo::SegmentedControl *segments, int index) {
    segments->findChildren<QAbstractButton *>(QStringLiteral("segment")).at(index)->click();
}

} // namespace pagewalk
