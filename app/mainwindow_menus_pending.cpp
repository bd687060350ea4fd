// Members of subsystems that are not built yet, which the frame's commands already call. Each
// keeps the least behaviour the frame needs and moves to its subsystem's file when that is built.
#include "app/MainWindow.h"

// The pending DXF split line following the pointer is placed by the drawing import; until it
// exists there is no line to move.
void MainWindow::followDxfLineTo(double, double) {}
