#pragma once
// The review of a built model description before anything is created: a picture of each case, the
// soils for editing and the AI's assumptions, each of which the user ticks before Import.
#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QImage;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace tarvelo {

// One soil of the description as the review edits it.
struct TmdSoilRow {
    QString descriptionName; // as the description names it; never edited, so the window can match the row
    QString name;            // shown and editable
    double unitWeight = 0;   // kN/m3
    double c = 0;            // kPa
    double phi = 0;          // degrees
};

class TmdReviewDialog : public QDialog {
    Q_OBJECT
public:
    using PictureFunction = std::function<QImage(int, const std::vector<TmdSoilRow> &, QSize)>;

    TmdReviewDialog(QWidget *parent, const QString &title, std::vector<TmdSoilRow> soils, const QStringList &caseTexts,
                    const QStringList &assumptions, PictureFunction picture);
    ~TmdReviewDialog() override;

    // The rows with the table's current values; an emptied name keeps the one before.
    std::vector<TmdSoilRow> soils() const;
    // The case list's current row, -1 without one.
    int currentCase() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRedraw();
    void redraw();
    // Import waits until every assumption is ticked; the line names the first one still open.
    void updateImport();

    PictureFunction picture_;
    QLabel *pictureLabel_ = nullptr;
    QTableWidget *soilsTable_ = nullptr;
    QListWidget *caseList_ = nullptr;
    QToolButton *assumptionsToggle_ = nullptr;
    QListWidget *assumptionsList_ = nullptr;
    QLabel *confirmLine_ = nullptr;
    QPushButton *importButton_ = nullptr;
    std::vector<TmdSoilRow> rows_;
    bool redrawPending_ = false;
    // The assumption under the last press, and its tick then.
    QListWidgetItem *pressedAssumption_ = nullptr;
    Qt::CheckState pressedState_ = Qt::Unchecked;
};

} // namespace tarvelo
