#pragma once
// The small PDFium-style interface the program's PDF pages use: load a document from memory, read
// its pages' size, boxes and rotation, render a page into a caller's BGRx bitmap, walk the paths a
// page's own content paints, set rotation and crop box, and save a copy through a write callback.
// Handles are opaque. The library is not thread-safe: callers serialise all use behind one lock.
#include <cstddef>

extern "C" {

typedef int FPDF_BOOL;
typedef unsigned long FPDF_DWORD;

typedef struct fpdf_document_handle *FPDF_DOCUMENT;
typedef struct fpdf_page_handle *FPDF_PAGE;
typedef struct fpdf_pageobject_handle *FPDF_PAGEOBJECT;
typedef struct fpdf_pathsegment_handle *FPDF_PATHSEGMENT;
typedef struct fpdf_bitmap_handle *FPDF_BITMAP;

// Library start-up. Only version 2 with every other field zero is understood; user font paths and
// a script engine are not supported.
typedef struct FPDF_LIBRARY_CONFIG {
    int version;
    const char **m_pUserFontPaths;
    void *m_pIsolate;
    unsigned int m_v8EmbedderSlot;
} FPDF_LIBRARY_CONFIG;

void FPDF_InitLibraryWithConfig(const FPDF_LIBRARY_CONFIG *config);

// Codes of FPDF_GetLastError.
enum {
    FPDF_ERR_SUCCESS = 0,
    FPDF_ERR_UNKNOWN = 1,
    FPDF_ERR_FILE = 2,
    FPDF_ERR_FORMAT = 3,   // not a PDF, or damaged
    FPDF_ERR_PASSWORD = 4, // a password is needed
    FPDF_ERR_SECURITY = 5, // the security handler is not supported
    FPDF_ERR_PAGE = 6,     // the page could not be read
};
unsigned long FPDF_GetLastError();

// The bytes must outlive the document. They are read as PDF only; document scripts never run.
FPDF_DOCUMENT FPDF_LoadMemDocument64(const void *data, size_t size, const char *password);
void FPDF_CloseDocument(FPDF_DOCUMENT document);
int FPDF_GetPageCount(FPDF_DOCUMENT document);

FPDF_PAGE FPDF_LoadPage(FPDF_DOCUMENT document, int index);
void FPDF_ClosePage(FPDF_PAGE page);
// The visible page (the crop box within the media box) in points, with the page's rotation applied.
float FPDF_GetPageWidthF(FPDF_PAGE page);
float FPDF_GetPageHeightF(FPDF_PAGE page);
// The page dictionary's own or inherited box as left, bottom, right, top; false when it has none.
FPDF_BOOL FPDFPage_GetCropBox(FPDF_PAGE page, float *left, float *bottom, float *right, float *top);
FPDF_BOOL FPDFPage_GetMediaBox(FPDF_PAGE page, float *left, float *bottom, float *right, float *top);
// Quarter turns clockwise, 0 to 3.
int FPDFPage_GetRotation(FPDF_PAGE page);
void FPDFPage_SetRotation(FPDF_PAGE page, int rotate);
void FPDFPage_SetCropBox(FPDF_PAGE page, float left, float bottom, float right, float top);

// Bitmaps laid over caller memory, in the one format understood: four bytes a pixel, blue, green,
// red and a fourth that is kept opaque. Colours are 0xAARRGGBB.
enum { FPDFBitmap_BGRx = 3 };
FPDF_BITMAP FPDFBitmap_CreateEx(int width, int height, int format, void *first_scan, int stride);
FPDF_BOOL FPDFBitmap_FillRect(FPDF_BITMAP bitmap, int left, int top, int width, int height, FPDF_DWORD color);
void FPDFBitmap_Destroy(FPDF_BITMAP bitmap);

// Render flags.
enum { FPDF_ANNOT = 0x01 };
// Draws the page, turned by its own rotation and `rotate` more quarter turns, into the rectangle
// (start_x, start_y, size_x, size_y) of the bitmap.
void FPDF_RenderPageBitmap(FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y,
                           int rotate, int flags);

// Not of PDFium: the number of path segments (a curve counts as one) that rendering the page with
// `flags` would fill, stroke or clip with, forms, patterns and annotations included, counted without
// drawing; in `height` (when given) the sum of the heights the segments span, and in `pathWork`
// (when given) the sum over the paths of each path's segments times its height, both in points of
// the page as drawn. Drawing time grows with all three: each segment costs a little, a segment
// costs again on every row of pixels it crosses, and on each row the edges of one path that cross
// it are kept in order among themselves. Counting stops once it passes `stopAfter`, so the result
// is at most stopAfter + 1; damaged content counts up to the damage; -1 when nothing could be
// counted.
long long FPDFPage_CountDrawnSegments(FPDF_PAGE page, int flags, long long stopAfter, double *height, double *pathWork);

// Page objects: the paths painted (stroked or filled) by the page's own content stream, in the
// order painted. Forms are not entered and paths used only to clip are not objects.
enum { FPDF_PAGEOBJ_UNKNOWN = 0, FPDF_PAGEOBJ_TEXT = 1, FPDF_PAGEOBJ_PATH = 2 };
typedef struct FS_MATRIX_ {
    float a, b, c, d, e, f;
} FS_MATRIX;
int FPDFPage_CountObjects(FPDF_PAGE page);
FPDF_PAGEOBJECT FPDFPage_GetObject(FPDF_PAGE page, int index);
int FPDFPageObj_GetType(FPDF_PAGEOBJECT object);
// The current transformation matrix the path was painted with (path space to page space).
FPDF_BOOL FPDFPageObj_GetMatrix(FPDF_PAGEOBJECT object, FS_MATRIX *matrix);

// Path segments: a cubic curve is three Bezier segments (two control points and the end point), a
// rectangle a move-to, three line-tos and a close.
enum { FPDF_SEGMENT_UNKNOWN = -1, FPDF_SEGMENT_LINETO = 0, FPDF_SEGMENT_BEZIERTO = 1, FPDF_SEGMENT_MOVETO = 2 };
int FPDFPath_CountSegments(FPDF_PAGEOBJECT path);
FPDF_PATHSEGMENT FPDFPath_GetPathSegment(FPDF_PAGEOBJECT path, int index);
FPDF_BOOL FPDFPathSegment_GetPoint(FPDF_PATHSEGMENT segment, float *x, float *y);
int FPDFPathSegment_GetType(FPDF_PATHSEGMENT segment);
// True on the last segment of a subpath that is closed.
FPDF_BOOL FPDFPathSegment_GetClose(FPDF_PATHSEGMENT segment);

// Saving: WriteBlock is given each block of the file in order and returns nonzero on success.
typedef struct FPDF_FILEWRITE_ {
    int version; // 1
    int (*WriteBlock)(struct FPDF_FILEWRITE_ *self, const void *data, unsigned long size);
} FPDF_FILEWRITE;
FPDF_BOOL FPDF_SaveAsCopy(FPDF_DOCUMENT document, FPDF_FILEWRITE *writer, FPDF_DWORD flags);

} // extern "C"
