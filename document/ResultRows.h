#pragma once
// The rows a case keeps of the results table, and their JSON form in the document. The table's
// items are held here as plain records, so that the document needs no widget: the results table
// turns its items into these and back.
#include <QColor>
#include <QString>
#include <QVariant>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace tarvelo {

// One cell of the results table as the table showed it.
struct ResultItem {
    QString text;
    // The user-role data: the F.S. behind the text as a number, or a mark ("refused",
    // "notapplicable") as a text, or nothing.
    QVariant data;
    QString toolTip;
    QColor foreground; // invalid when the cell has no foreground of its own
};

// A row of cells in column order; an empty pointer is an empty cell. Copies of a case share the
// items of its rows, which are never changed in place.
using ResultRow = std::vector<std::shared_ptr<const ResultItem>>;

// The F.S. an item carries: nothing for a missing item, no data, a text, or data that is no number.
std::optional<double> fsNumberOf(const ResultItem *item);

nlohmann::json resultRowsToJson(const std::vector<ResultRow> &rows);
// New items from a stored "result_rows" value; anything that is not a row or a cell is passed
// over. The F.S. cells are shown with fsDecimals decimals: the stored number decides what they
// read, not the stored text.
std::vector<ResultRow> resultRowsFromJson(const nlohmann::json &value, int fsDecimals);

} // namespace tarvelo
