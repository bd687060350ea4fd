/*
 * Converts the rows of the results table to JSON and back. A cell becomes an object with its text
 * and, where it has them, its F.S. number or mark, tooltip and colour. Cells are known by their
 * position alone, so both directions keep a place for an empty one. Reading also brings older
 * wordings up to date and writes the F.S. text anew from the stored number.
 */
#include "document/ResultRows.h"

#include <QLocale>

#include <nlohmann/json.hpp>

#include <cmath>

namespace tarvelo {

using json = nlohmann::json;

namespace {

std::string utf8(const QString &text) {
    return text.toUtf8().toStdString();
}

// A missing key and a value that is not a string both read as an empty text.
QString textOf(const json &cell, const char *key) {
    const auto found = cell.find(key);
    if (found == cell.end() || !found->is_string())
        return {};
    const std::string &value = found->get_ref<const std::string &>();
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// What older runs wrote in the F.S. column when a method found no root.
bool isOldNoRootText(const QString &text) {
    return text == QLatin1String("--") || text == QLatin1String("No Bracket") ||
           text == QLatin1String("No Verified Root") || text == QLatin1String("No Evaluation");
}

bool readsAsNumber(const QString &text) {
    // The C locale makes the point the decimal sign whatever the user's language, and a text with
    // group separators such as "1,234" is not taken as a number.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    c.toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

std::optional<double> fsNumberOf(const ResultItem *item) {
    if (!item || !item->data.isValid() || item->data.isNull() || item->data.typeId() == QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double value = item->data.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

json resultRowsToJson(const std::vector<ResultRow> &rows) {
    json out = json::array();
    for (const ResultRow &row : rows) {
        json cells = json::array();
        for (const std::shared_ptr<const ResultItem> &item : row) {
            if (!item) {
                // The null holds the column. Without it the later cells would move left and the
                // F.S. would no longer stand in the third column.
                cells.push_back(nullptr);
                continue;
            }
            json cell = {{"text", utf8(item->text)}};
            const std::optional<double> fs = fsNumberOf(item.get());
            // JSON has no form for NaN or infinity, so a cell with such a number is stored with
            // neither "fs" nor "mark" and comes back without data.
            if (fs && std::isfinite(*fs))
                cell["fs"] = *fs;
            else if (item->data.typeId() == QMetaType::QString)
                cell["mark"] = utf8(item->data.toString());
            if (!item->toolTip.isEmpty())
                cell["tip"] = utf8(item->toolTip);
            if (item->foreground.isValid())
                cell["fg"] = utf8(item->foreground.name(QColor::HexRgb));
            cells.push_back(std::move(cell));
        }
        out.push_back(std::move(cells));
    }
    return out;
}

std::vector<ResultRow> resultRowsFromJson(const json &value, int fsDecimals) {
    std::vector<ResultRow> rows;
    if (!value.is_array())
        return rows;
    for (const json &cells : value) {
        if (!cells.is_array())
            continue;
        ResultRow row;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            const json &cell = cells[column];
            if (!cell.is_object()) {
                // A cell that cannot be read still takes up its column, whereas a row that is no
                // array is dropped whole.
                row.push_back(nullptr);
                continue;
            }
            auto item = std::make_shared<ResultItem>();
            item->text = textOf(cell, "text");
            // The third column is the F.S.'s.
            if (column == 2 && isOldNoRootText(item->text))
                item->text = QStringLiteral("No convergence");
            item->toolTip = textOf(cell, "tip");
            if (cell.contains("fg"))
                item->foreground = QColor::fromString(textOf(cell, "fg"));
            const bool numericText = readsAsNumber(item->text);
            const auto mark = cell.find("mark");
            const auto fs = cell.find("fs");
            // A mark wins over a number when a cell has both.
            if (mark != cell.end() && mark->is_string()) {
                item->data = textOf(cell, "mark");
            } else if (fs != cell.end() && fs->is_number()) {
                if (!numericText && !item->text.isEmpty()) {
                    // A number beside a text that shows none is not an F.S. the table may sort by.
                    item->data = item->text == QLatin1String("circular only") ? QStringLiteral("notapplicable")
                                                                              : QStringLiteral("refused");
                } else {
                    const double number = fs->get<double>();
                    // The number keeps its full precision for sorting and only the text is
                    // rounded: 1.23456 with fsDecimals 3 shows "1.235", even if the stored text
                    // was "1.23". An empty text is filled in the same way.
                    item->data = number;
                    item->text = QString::number(number, 'f', fsDecimals);
                }
            }
            row.push_back(std::move(item));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tarvelo
