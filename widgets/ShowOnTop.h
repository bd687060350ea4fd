#pragma once

class QWidget;

// A window the user must read (the notes of an open, an import or an export) comes up over the
// window it belongs to, never behind it. Its parent's window may not be shown yet (a window that
// opens a project before it is shown): it then comes over that window again once that window is
// shown, which would otherwise be put above it.
namespace tarvelo {

// Shows window (a top-level child of another window), raises it and makes it the active window; while
// its parent's window is hidden, raises and activates it again as soon as that window is shown.
void showOnTop(QWidget *window);

} // namespace tarvelo
