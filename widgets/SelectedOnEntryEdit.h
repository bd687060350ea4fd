#pragma once

#include <QLineEdit>

namespace tarvelo {

// A line edit that selects its whole text when it takes the focus, even by a click.
class SelectedOnEntryEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

} // namespace tarvelo
