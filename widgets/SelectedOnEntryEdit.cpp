#include "widgets/SelectedOnEntryEdit.h"

#include <QTimer>

namespace tarvelo {

void SelectedOnEntryEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // After the click that gave the focus has placed the cursor.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

} // namespace tarvelo
