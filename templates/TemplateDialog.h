#pragma once
// "New section from template": the gallery of template jobs as cards, and one job's parameter
// page beside a live picture of the section that Generate builds.
#include "engine/generated_section.h"
#include "templates/TemplateJobs.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace tarvelo {

class CardList;
class TemplatePicture;

class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    // One editor row of a parameter page; the widgets belong to the page widget.
    struct PageRow {
        std::string key;
        QWidget *rowWidget = nullptr;
        QLabel *badge = nullptr;
        QLabel *labelWidget = nullptr;
        QWidget *editor = nullptr; // QDoubleSpinBox, QSpinBox, QCheckBox or QComboBox
    };
    // One job's parameter page, built when the job is first opened and kept with its values.
    struct Page {
        QWidget *widget = nullptr;
        std::vector<PageRow> rows;
        // Every row's value, hidden and disabled rows included.
        TemplateValues values() const;
    };

    explicit TemplateDialog(QWidget *parent = nullptr);
    ~TemplateDialog() override;

    // The translated job names in table order.
    static const QStringList &jobNames();

    // Shows job index's page; fromDescription hides the way back to the cards.
    void openJob(int index, bool fromDescription = false);
    // The editor of row key on the open job's page, or null.
    QWidget *field(const std::string &key) const;
    // The open job's section with the page's values; "no template chosen" without a job.
    slope_stability::GeneratedSection build() const;
    // The open bank job's water line for (bank level, river level) with the page's values as they
    // are now; empty for other jobs or without a job.
    std::function<std::optional<TemplateWaterLine>(double, double)> bankWater() const;
    // The open page's values; empty without a job.
    TemplateValues currentValues() const;
    // The job note under the rows, for the window's help-text switch.
    QLabel *jobNoteLabel() const { return noteLabel; }

    void accept() override;
    // Brings the open page, the picture and the buttons up to date with the values.
    void refresh();

private:
    void buildCards();
    void showCards();
    Page &page(int index);
    void focusMoved(QWidget *widget);
    // Says why a typed value was not taken when the spin box puts its previous value back.
    void explainRefusedTyping(QAbstractSpinBox *spin, const FieldDef &field);

    QStackedWidget *stack = nullptr;
    CardList *cardList = nullptr;
    QWidget *parametersPage = nullptr;
    QWidget *pageHost = nullptr;
    QScrollArea *rowsArea = nullptr;
    QLabel *backLink = nullptr;
    TemplatePicture *picture = nullptr;
    QLabel *refusalLabel = nullptr;
    QLabel *typedValueLabel = nullptr; // why the last typed value was not taken (object name "templateTypedValue")
    QLabel *warningLabel = nullptr;
    QLabel *noteLabel = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *generateButton = nullptr;
    int currentJob = -1;
    std::map<int, std::unique_ptr<Page>> pages;
};

} // namespace tarvelo
