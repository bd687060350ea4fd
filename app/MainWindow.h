#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QUndoStack;
class QVBoxLayout;
class SlopeCanvas;

// The one main window. Its members belong to many subsystems and are defined in one
// mainwindow_<subsystem>.cpp file each.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Application shell
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // ---- menus, tool bar, Show page, help and title, axes and drafting aids, defaults ----
    // (members of the frame's commands; defined in mainwindow_menus.cpp)
    // ---- end of menus block ----

public:
    // Project document and files
    bool openProjectFile(const QString &path, QString *error);

private:
    // ---- menus, tool bar, Show page, help and title, axes and drafting aids, defaults ---- (private)
    // (members of the frame's commands; defined in mainwindow_menus.cpp)
    // ---- end of menus block ---- (private)

private:
};
