#include "results/FsColourDelegate.h"

#include "widgets/Preferences.h"

#include <QFont>
#include <QPalette>

namespace tarvelo {

void FsColourDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant data = index.data(Qt::UserRole);
    // A mark ("refused", "notapplicable") is a text: such cells keep the foreground they carry.
    if (!data.isValid() || data.isNull() || data.typeId() == QMetaType::QString)
        return;
    bool ok = false;
    const double fs = data.toDouble(&ok);
    if (!ok)
        return;
    const FsCriteria criteria = heldCriteria_ ? *heldCriteria_ : fsCriteriaPreference();
    option->palette.setColor(QPalette::All, QPalette::Text, criteria.colourFor(fs));
    // Below the lowest limit the number stands out in bold, in black and white too.
    option->font.setWeight(fs >= criteria.limits[2] ? QFont::Normal : QFont::Bold);
}

} // namespace tarvelo
