#pragma once
// Small pictures written byte by byte, whose headers may say one size while their data holds
// another: a GIF whose screen is larger than its one frame, a PNG, and an icon whose directory
// gives its own size for the PNG it holds.
#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace picture_bytes {

inline void putLe16(QByteArray &out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline void putLe32(QByteArray &out, quint32 value) {
    putLe16(out, int(value & 0xFFFF));
    putLe16(out, int(value >> 16));
}

inline void putBe32(QByteArray &out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// A GIF of a screen of screenWidth x screenHeight pixels with one frame of frameWidth x
// frameHeight at its corner, every pixel of the frame colour 0 of a two-colour table.
inline QByteArray gif(int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
    QByteArray out("GIF89a");
    putLe16(out, screenWidth);
    putLe16(out, screenHeight);
    out.append(char(0x80)); // a global table of two colours
    out.append('\0');       // background colour
    out.append('\0');       // aspect
    out.append(QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6));
    out.append(',');
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, frameWidth);
    putLe16(out, frameHeight);
    out.append('\0');
    // LZW of minimum code size 2: a clear code, then the end code; pixels the data does not give
    // are left as they are.
    out.append(char(2));
    out.append(char(2));
    out.append(char(0x44));
    out.append(char(0x01));
    out.append('\0');
    out.append(';');
    return out;
}

inline quint32 crc32(const QByteArray &bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void chunk(QByteArray &png, const char *type, const QByteArray &data) {
    putBe32(png, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    putBe32(png, crc32(typed));
}

// A PNG of width x height pixels, 8-bit RGBA, every pixel transparent black. Only the rows of the
// first `rowsGiven` lines are in its data (all of them when negative): a picture that claims more
// than it holds, which a reader refusing on its size never gets to.
inline QByteArray png(int width, int height, int rowsGiven = -1) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBe32(header, quint32(width));
    putBe32(header, quint32(height));
    header.append(QByteArray("\x08\x06\x00\x00\x00", 5));
    chunk(png, "IHDR", header);
    const int rows = rowsGiven < 0 ? height : rowsGiven;
    // qCompress writes the zlib stream after four bytes of its own length.
    const QByteArray raw(qsizetype(rows) * (1 + 4 * qsizetype(width)), '\0');
    chunk(png, "IDAT", qCompress(raw).mid(4));
    chunk(png, "IEND", QByteArray());
    return png;
}

// An icon of one image whose directory says it is width x height pixels, holding `image` (a PNG).
inline QByteArray icon(int width, int height, const QByteArray &image) {
    QByteArray out;
    putLe16(out, 0);
    putLe16(out, 1);
    putLe16(out, 1);
    out.append(char(width >= 256 ? 0 : width));
    out.append(char(height >= 256 ? 0 : height));
    out.append('\0');
    out.append('\0');
    putLe16(out, 1);
    putLe16(out, 32);
    putLe32(out, quint32(image.size()));
    putLe32(out, 22);
    return out + image;
}

} // namespace picture_bytes
