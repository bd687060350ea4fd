#pragma once
// The section's raster picture as an enhanced metafile (EMF): stretched device-independent bitmaps
// (one a band of rows of at most 4 MiB, so that readers take each record) with the picture's
// physical size in the frame, so that office programs place it at its size in centimetres. Written
// by our own code, the same on every platform.
class QImage;
class QString;

namespace tarvelo {

// Whether EMF pictures can be written here: always, the writer needs no platform library.
bool rasterEmfAvailable();

// Writes the picture to path (through a temporary file renamed over it, so a failure leaves any
// old file whole). On failure *error (when given) is "no picture to write", "the file could not be
// created" or "the picture could not be written into the file".
bool writeRasterEmf(const QString &path, const QImage &picture, QString *error = nullptr);

} // namespace tarvelo
