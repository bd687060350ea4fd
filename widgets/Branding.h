#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tarvelo {

// The program's version text (kVersion of widgets/BuildInfo.h).
QString version();

// Settings names shared by the imports.
inline const QString kDxfLayerGroup = QStringLiteral("dxfLayerMaterials");
inline const QString kDxfLayerMovedFlag = QStringLiteral("dxfLayerMaterialsMoved");

// Registers the compiled-in resource bundle "tarvelo_assets" once. The window layer is a static
// library, whose resource object the linker keeps only when something refers to it; every reader
// of the bundle here calls this first, so callers need not.
void initResources();

// The application icon, one PNG per size 16, 24, 32, 48, 64, 128, 256.
QIcon appIcon();

// The start-up picture (800 x 451) with the version written on it; null when the picture is
// missing. The ratio does not change the result.
QPixmap splashPixmap(double devicePixelRatio);

} // namespace tarvelo
