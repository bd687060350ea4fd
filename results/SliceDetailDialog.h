#pragma once
// Steps through the slices of the reported slip surface one at a time: 26 quantities of the
// current slice beside its free-body diagram and force polygon, and a copy of every slice as one
// tab-separated table for a spreadsheet.
#include "results/SliceForces.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace tarvelo {

class SliceFreeBodyWidget;

class SliceDetailDialog : public QDialog {
    Q_OBJECT

public:
    SliceDetailDialog(std::vector<SliceForceData> slices, QWidget *parent = nullptr);

    // The rows as one text: a title line, a header line with units and one line per row, 28
    // tab-separated cells each, every line ending in a line feed; empty for no rows.
    static QString allSlicesText(const std::vector<SliceForceData> &slices);

    void refreshCurrentSlice();

public Q_SLOTS:
    void onPrevious();
    void onNext();
    void onCopyAllSlices();

private:
    std::vector<SliceForceData> slices_;
    int currentIndex_ = 0;
    SliceFreeBodyWidget *freeBody_ = nullptr;
    QTableWidget *table_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QPushButton *previousButton_ = nullptr;
    QPushButton *nextButton_ = nullptr;
    QPushButton *copyButton_ = nullptr;
    QSplitter *splitter_ = nullptr;
};

} // namespace tarvelo
