#pragma once

#include <QSize>
#include <QtGlobal>

namespace tarvelo {

// A list or table that asks only for its minimum height: the layout's stretch, not the number
// of rows, decides how tall it grows.
template <typename Base> class StretchList : public Base {
public:
    using Base::Base;
    QSize sizeHint() const override {
        const QSize base = Base::sizeHint();
        return {base.width(), qMax(Base::minimumHeight(), Base::minimumSizeHint().height())};
    }
};

} // namespace tarvelo
