#pragma once

#include "widgets/CasesChip.h"
#include "widgets/StepPanel.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QAction;
class QEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTabWidget;

namespace tarvelo {

class ProjectDocument;
template <typename Base> class StretchList;

// The analysis cases: the card that floats at the right of the view (the list of cases with
// their ticks, the open case's card, the case buttons), the chip that stands for the card when
// it is folded, and the actions that fold it and step through the list. The list follows the
// document's cases.
//
// The frame places the card over its view (card(), casesCardWidth(), casesFolded(), and the
// signals when they change), adds the actions to its menus and tool bar, and keeps the
// canvas's overlays clear of the chip (casesFoldedLabelOnCanvas()).
class CasesPanel : public QObject {
    Q_OBJECT

public:
    // casesIcon is the icon of the card's header, the toggle action and the chip's button.
    explicit CasesPanel(ProjectDocument *document, const QIcon &casesIcon, QObject *parent = nullptr);
    ~CasesPanel() override;

    // Makes the chip over the view's pages, at their top right. The canvas takes the focus when
    // the card opens, and is what casesFoldedLabelOnCanvas() measures against. (The card is
    // made before the view exists: its help topic is the window's first.)
    void attachToView(QTabWidget *viewTabs, QWidget *canvas);

    // The card, without a parent until the frame gives it one.
    StepPanel *card() const { return casesCard_; }
    // The chip; null until attachToView.
    CasesChip *chip() const { return casesFoldedChip_; }
    QListWidget *caseList() const;
    // "Cases": checked while the card is open.
    QAction *casesToggleAction() const { return casesToggleAction_; }
    QAction *previousCaseAction() const { return previousCaseAction_; }
    QAction *nextCaseAction() const { return nextCaseAction_; }
    // The hint on what the cases share; the frame turns it into its help topic's link.
    QLabel *casesHint() const { return casesHint_; }

    bool casesFolded() const { return casesFolded_; }
    // The width the user asked for (the frame never lays the card out narrower than its content).
    int casesCardWidth() const { return casesCardWidth_; }

    // Refills the list from the document's cases, with the open case current.
    void refreshCaseList();
    // Folds the card into the chip, or opens it; the toggle action follows.
    void setCasesFolded(bool folded);
    // The card's width, kept within 272 to 600.
    void setCasesWidth(int width);
    // "2/3 · name · F.S.": the position, the open case's name (escaped: it is the user's text)
    // and its F.S.; empty when no case is open.
    QString casesChipText() const;
    // Shows the chip at the top right of the view's pages while the card is folded, else hides it.
    void placeCasesFoldedLabel();
    // The chip's rectangle on the canvas; empty while it is hidden.
    QRect casesFoldedLabelOnCanvas() const;
    // Moves the case at from to to, as one undo step.
    void moveCase(int from, int to);
    // Makes the row `by` rows from the open case current in the list; nothing beyond either end.
    void stepCase(int by);
    // A new current row of the list opens its case: the open case keeps what is on screen, the
    // chosen one loads with the shared parts of the screen. A switch is no undo step.
    void onCaseSelectionChanged(int row);

Q_SIGNALS:
    void casesFoldedChanged(bool folded);
    void casesCardWidthChanged(int width);
    // The chip was shown, hidden or moved: what else floats over the canvas makes room.
    void casesFoldedLabelPlaced();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCaseCheckStateChanged(QListWidgetItem *item);
    void queueCaseMove(int start, int row);

    ProjectDocument *document_ = nullptr;
    QIcon casesIcon_;
    QPointer<QWidget> canvas_;
    QPointer<QStackedWidget> viewPages_;
    bool tickingCase_ = false;
    bool switchingCase_ = false;

    QPointer<StepPanel> casesCard_;
    QAction *casesToggleAction_ = nullptr;
    QAction *previousCaseAction_ = nullptr;
    QAction *nextCaseAction_ = nullptr;
    QPointer<CasesChip> casesFoldedChip_;
    bool casesFolded_ = false;
    int casesCardWidth_ = 272;
    StretchList<QListWidget> *caseList_ = nullptr;
    QLabel *casesHint_ = nullptr;
};

} // namespace tarvelo
