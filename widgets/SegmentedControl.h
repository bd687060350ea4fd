#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;

namespace tarvelo {

// A row of joined toggle buttons: a one-of-many choice whose options are all in view, or a row
// of independent switches. It paints nothing itself; the style sheet draws the joined look from
// the segments' object name "segment" and the properties `position` and `hasFocus`.
class SegmentedControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged USER true)

public:
    explicit SegmentedControl(QWidget *parent = nullptr);
    explicit SegmentedControl(const QStringList &texts, QWidget *parent = nullptr);
    ~SegmentedControl() override;

    int addSegment(const QString &text, const QIcon &icon = QIcon());
    void setSegments(const QStringList &texts);
    void clear();
    // Each choice shows its own page of the stack; only the page on show takes room.
    void bindStack(QStackedWidget *stack);

    void setExclusive(bool exclusive);
    bool isExclusive() const;

    int count() const { return static_cast<int>(buttons_.size()); }
    int currentIndex() const { return current_; }
    QString currentText() const;
    QString segmentText(int index) const;
    bool isSegmentEnabled(int index) const;
    bool isSegmentChecked(int index) const;
    bool isValid(int index) const { return index >= 0 && index < count(); }
    // The first enabled segment at from + step, from + 2 step, ...; -1 when none (no wrapping).
    int nextEnabled(int from, int step) const;

    void setSegmentChecked(int index, bool checked);
    void setSegmentText(int index, const QString &text);
    void setSegmentToolTip(int index, const QString &toolTip);
    // A disabled segment shows its reason as its tool tip, when it has one.
    void setSegmentEnabled(int index, bool enabled, const QString &reason = QString());

public Q_SLOTS:
    void setCurrentIndex(int index);

Q_SIGNALS:
    void currentIndexChanged(int index);
    void segmentToggled(int index, bool checked);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onGroupToggled(int id, bool checked);
    void applyToolTip(int index);
    void refreshPositions();
    void setFocusLook(bool focused);
    void showStackPage(QStackedWidget *stack, int index);

    QHBoxLayout *layout_ = nullptr;
    QButtonGroup *group_ = nullptr;
    QList<QToolButton *> buttons_;
    QStringList toolTips_;
    QStringList disabledReasons_;
    int current_ = -1;
};

} // namespace tarvelo
