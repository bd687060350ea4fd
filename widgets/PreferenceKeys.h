#pragma once
// The settings keys of the display preferences: one list for the functions that read and write
// them and for the dialog that puts them back on Cancel, so the two cannot drift apart.
#include <QString>

namespace tarvelo::preference_keys {

inline const QString kSaveComputedFs = QStringLiteral("results/saveComputedFs");
inline const QString kFsDecimals = QStringLiteral("display/fsDecimals");
inline const QString kFsLabelSize = QStringLiteral("display/fsLabelSize");
inline const QString kFsPictureLabelSize = QStringLiteral("display/fsPictureLabelSize");
inline const QString kFsLabelColor = QStringLiteral("display/fsLabelColor");
inline const QString kFsLabelMethod = QStringLiteral("display/fsLabelMethod");
inline const QString kFsLabelBackground = QStringLiteral("display/fsLabelBackground");
inline const QString kFsAllBlack = QStringLiteral("display/fsAllBlack");
inline const QString kSlipLineColor = QStringLiteral("display/slipLineColor");
inline const QString kSlipHalo = QStringLiteral("display/slipHalo");
inline const QString kSlipHatchColor = QStringLiteral("display/slipHatchColor");
inline const QString kSlipHatchPattern = QStringLiteral("display/slipHatchPattern");
inline const QString kSlipHatchOpacity = QStringLiteral("display/slipHatchOpacity");
inline const QString kSoilPalette = QStringLiteral("display/soilPalette");

// The upper limit of factor-of-safety band i (1..3) and the colour of band i (1..4).
inline QString limitKey(int i) {
    return QStringLiteral("display/fsLimit%1").arg(i);
}
inline QString colourKey(int i) {
    return QStringLiteral("display/fsColour%1").arg(i);
}

} // namespace tarvelo::preference_keys
