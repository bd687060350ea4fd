#pragma once
// The one-line summary of the open case's factor of safety by method, in the corner of the view
// tabs: the case name in bold, then one item per method coloured by the F.S. criteria. It is read
// from the results table alone (never from the engine), and shortened to the label's width with a
// grey count of the items left out; the whole line is the label's tool tip.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace tarvelo {

class ProjectDocument;

class ResultsSummary : public QObject {
    Q_OBJECT

public:
    // label is the corner label (its text and tool tip are written here), table the results table;
    // the label's resize events re-fit the line.
    // Emptying the table (a new run, results voided) empties the summary with it.
    ResultsSummary(QLabel *label, QTableWidget *table, const ProjectDocument &document, QObject *parent = nullptr);

    // The "Full log..." link, shown only while the summary has an item; may stay unset.
    void setFullLogLink(QLabel *link);

    // Rebuilds the prefix and the items from the table's rows of the open case, the tool tip, the
    // link's visibility and, through the fitter, the text.
    void refreshResultsSummary();
    // Writes the stored prefix and items so that they fit the label's width; nothing without items.
    void fitResultsSummary();
    // The results were voided: no items, and the label says there are none.
    void clearResultsSummary();

    // As the last rebuild left them.
    QString resultsSummaryPrefix() const { return resultsSummaryPrefix_; }
    QStringList resultsSummaryItems() const { return resultsSummaryItems_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNoResults();

    QPointer<QLabel> label_;
    QPointer<QTableWidget> table_;
    QPointer<QLabel> fullLogLink_;
    const ProjectDocument &document_;
    QString resultsSummaryPrefix_;
    QStringList resultsSummaryItems_;
};

} // namespace tarvelo
