#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tarvelo {

// A titled block of a form that folds: a header with a toggle arrow and the title, a one-line
// summary at the right of the header while folded, and a body for the block's widgets. The
// folded or open state can be remembered in the settings under "ui/sections/<key>".
class CollapsibleSection : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)

public:
    explicit CollapsibleSection(const QString &title, QWidget *parent = nullptr);
    ~CollapsibleSection() override;

    void setTitle(const QString &title);
    QString title() const;
    void setSummary(const QString &text);
    QString summary() const;
    bool isExpanded() const { return expanded_; }
    // An empty key forgets the key; otherwise a remembered state is restored at once.
    void setSettingsKey(const QString &key);
    QString settingsKey() const { return settingsKey_; }

    QWidget *body() const { return body_; }
    QVBoxLayout *bodyLayout() const { return bodyLayout_; }

public Q_SLOTS:
    void setExpanded(bool expanded);
    void toggle();

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyState();
    void remember();

    QWidget *header_ = nullptr;
    QToolButton *toggle_ = nullptr;
    QLabel *summary_ = nullptr;
    QWidget *body_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
    QString settingsKey_;
    bool expanded_ = false;
};

} // namespace tarvelo
