#pragma once
// Copying a results table as text: what is selected goes to the clipboard as tab-separated rows
// under a header row, ready to paste into a spreadsheet.
#include <QString>

class QTableWidget;

namespace tarvelo {

// The selected cells of a table as tab-separated rows under a header row of their columns, one
// line feed after each line; empty when nothing is selected.
QString selectedTableText(const QTableWidget &table);

// Copy on the table (Ctrl+C) puts selectedTableText on the clipboard, and Select all (Ctrl+A) selects
// the table's cells, instead of the window's commands on the same keys (copying the section picture,
// selecting the section's points) while the table has the focus.
void copySelectionAsText(QTableWidget *table);

} // namespace tarvelo
