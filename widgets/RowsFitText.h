#pragma once

#include <QObject>

class QTableWidget;

namespace tarvelo {

// Keeps a word-wrapped table's rows as tall as their text when the table is shown or resized.
class RowsFitText : public QObject {
public:
    explicit RowsFitText(QTableWidget *table);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableWidget *table_ = nullptr;
};

} // namespace tarvelo
