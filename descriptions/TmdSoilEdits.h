#pragma once
// The review's soil rows turned back into a description: changed values become (or join) its
// materials, changed names a renaming of the library materials made from it.
#include "descriptions/TmdReader.h"
#include "descriptions/TmdReviewDialog.h"

#include <QMap>
#include <QString>

#include <vector>

namespace tarvelo {

struct TmdSoilEditResult {
    TmdDescription description;
    QMap<QString, QString> renaming; // description name -> name given in the review
};

// Row k of edited is compared with row k of described (while there is one): any unit weight, c or
// phi that is not exactly equal (a NaN always differs) writes all three into the first material of
// that description name, appending one when there is none; a name that differs from the described
// row's description name is mapped to the new name, a later row winning.
TmdSoilEditResult tmdSoilEdits(const TmdDescription &description, const std::vector<TmdSoilRow> &described,
                               const std::vector<TmdSoilRow> &edited);

} // namespace tarvelo
