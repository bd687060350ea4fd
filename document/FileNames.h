#pragma once
// The extensions of the files the project is kept in, shared by start-up, the file commands and
// the material library.
#include <QString>

namespace tarvelo {

inline const QString kProjectExtension = QStringLiteral(".tvlp");
inline const QString kOldProjectExtension = QStringLiteral(".ssproj"); // refused, with the rename advice
inline const QString kLibraryExtension = QStringLiteral(".tvlib");
inline const QString kOldLibraryExtension = QStringLiteral(".sslib"); // still read

} // namespace tarvelo
