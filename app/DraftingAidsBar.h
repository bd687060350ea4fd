#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QWidget;
class SlopeCanvas;

namespace tarvelo {
class ReadoutLabel;
class SelectedOnEntryEdit;
} // namespace tarvelo

// The drafting aids of the status bar: the GRID, SNAP, OSNAP and ORTHO toggles with their keys,
// the snap distance field with its menu of distances, and the pointer read-out. The canvas keeps
// the aids' state; the toggles mirror it and push changes in. Where the widgets sit is the
// window's business (widgets()).
class DraftingAidsBar : public QObject {
    Q_OBJECT

public:
    // The toggles' keys (F7, F9, F3, F8) act anywhere in the application while `window` lives.
    DraftingAidsBar(SlopeCanvas *canvas, QWidget *window);

    // GRID, SNAP, the snap distance box, OSNAP, ORTHO and the pointer read-out, in that order.
    QList<QWidget *> widgets() const;

    // The distance SNAP snaps to, in metres.
    double snapSize() const { return snapSize_; }
    // Takes x as the snap distance when snapSizeProblem(x) is empty: the field shows it and the
    // menu ticks its entry (if any). Otherwise nothing changes and it returns false.
    bool showSnapSize(double x);
    // Takes a stored snap distance as it is, even one beyond what may be typed (a file of another
    // program or an older version), so that showing it never changes what is stored; false for a
    // distance that is no length (0, negative or not finite).
    bool showStoredSnapSize(double x);
    // Empty when x can be a snap distance; otherwise the sentence that says why not.
    static QString snapSizeProblem(double x);
    // The snap distance typed into the field, "2.5", "2.5m" or " 2.5 M ": the number, or nothing
    // when the text is not one (read in the neutral locale whatever the user's).
    static std::optional<double> parseSnapDistance(const QString &text);
    // The read-out's text for the pointer at (x, y).
    static QString pointerText(double x, double y);

    void refreshDraftingAidIndicators();
    // The canvas takes the current snap distance with its own snapping flag.
    void onSnapSettingsChanged();

    void onGridVisibleToggled(bool on);
    void onSnapGridToggled(bool on);
    void onObjectSnapToggled(bool on);
    void onOrthoToggled(bool on);
    void onCanvasMouseWorldPositionChanged(double x, double y);
    void onCanvasMouseLeftWidget();

Q_SIGNALS:
    void snapSizeChanged(double size);
    // The user switched snapping or chose a snap distance.
    void snapSettingsEdited();

private:
    QPushButton *makeToggle(const QString &text, const QString &icon, const QString &tip,
                            void (DraftingAidsBar::*slot)(bool));
    void onSnapSizeChosen(QAction *entry);
    void onSnapSizeTyped();
    void openSnapSizeMenu();

    SlopeCanvas *canvas_ = nullptr;
    QPushButton *gridToggle_ = nullptr;
    QPushButton *snapToggle_ = nullptr;
    QPushButton *osnapToggle_ = nullptr;
    QPushButton *orthoToggle_ = nullptr;
    QWidget *snapBox_ = nullptr;
    tarvelo::SelectedOnEntryEdit *snapSizeEdit_ = nullptr;
    QPushButton *snapSizeArrow_ = nullptr;
    QMenu *snapSizeMenu_ = nullptr;
    QActionGroup *snapSizeGroup_ = nullptr;
    tarvelo::ReadoutLabel *cursorCoordinates_ = nullptr;
    double snapSize_ = 1.0;
};
