// The PDFium-style interface of fpdf.h over MuPDF. All MuPDF use of the program is in this file.
//
// MuPDF reports errors by longjmp (fz_try/fz_catch): no object with a destructor may live inside a
// fz_try block or in a callback MuPDF calls, and no C++ exception may leave such a callback, so
// those parts use plain C types and flags.
#include "import/pdfium/fpdf.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

struct fpdf_pathsegment_handle {
    float x;
    float y;
    int type;
    bool close;
};

struct fpdf_pageobject_handle {
    FS_MATRIX matrix;
    std::vector<fpdf_pathsegment_handle> segments;
};

struct fpdf_document_handle {
    pdf_document *doc = nullptr;
    int pageCount = 0;
};

struct fpdf_page_handle {
    fpdf_document_handle *document = nullptr;
    pdf_page *page = nullptr;
    bool objectsRead = false;
    std::vector<fpdf_pageobject_handle> objects;
};

struct fpdf_bitmap_handle {
    int width;
    int height;
    int stride;
    unsigned char *pixels;
};

namespace {

fz_context *g_ctx = nullptr;
unsigned long g_lastError = FPDF_ERR_SUCCESS;

// MuPDF's own messages would go to stderr; the callers report failures in their own words.
void quiet(void *, const char *) {}

struct Box {
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;
    bool empty() const { return !(right > left && top > bottom); }
};

// The page dictionary's own or inherited box, ordered; false when it is missing or unusable
// (not four finite numbers, or no area).
bool readBox(pdf_obj *pageObj, pdf_obj *key, Box &box) {
    bool ok = false;
    fz_var(ok);
    fz_try(g_ctx) {
        pdf_obj *array = pdf_dict_get_inheritable(g_ctx, pageObj, key);
        if (pdf_is_array(g_ctx, array) && pdf_array_len(g_ctx, array) >= 4) {
            double v[4];
            bool finite = true;
            for (int i = 0; i < 4; ++i) {
                pdf_obj *item = pdf_array_get(g_ctx, array, i);
                v[i] = pdf_to_real(g_ctx, item);
                finite = finite && pdf_is_number(g_ctx, item) && std::isfinite(v[i]);
            }
            if (finite) {
                box.left = std::min(v[0], v[2]);
                box.right = std::max(v[0], v[2]);
                box.bottom = std::min(v[1], v[3]);
                box.top = std::max(v[1], v[3]);
                ok = !box.empty();
            }
        }
    }
    fz_catch(g_ctx) {
        ok = false;
    }
    return ok;
}

// The media box, or US Letter when the page has no usable one.
Box mediaBox(pdf_obj *pageObj) {
    Box media;
    if (!readBox(pageObj, PDF_NAME(MediaBox), media))
        media = Box{0.0, 0.0, 612.0, 792.0};
    return media;
}

// What is shown of the page: the crop box within the media box, or the media box when there is
// no crop box or the two do not overlap.
Box visibleBox(pdf_obj *pageObj) {
    const Box media = mediaBox(pageObj);
    Box crop;
    if (!readBox(pageObj, PDF_NAME(CropBox), crop))
        return media;
    const Box both{std::max(crop.left, media.left), std::max(crop.bottom, media.bottom),
                   std::min(crop.right, media.right), std::min(crop.top, media.top)};
    return both.empty() ? media : both;
}

int rotationOf(pdf_obj *pageObj) {
    int degrees = 0;
    fz_var(degrees);
    fz_try(g_ctx) {
        pdf_obj *rotate = pdf_dict_get_inheritable(g_ctx, pageObj, PDF_NAME(Rotate));
        const double value = pdf_to_real(g_ctx, rotate);
        degrees = std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : 0;
    }
    fz_catch(g_ctx) {
        degrees = 0;
    }
    int quarter = degrees / 90 % 4;
    return quarter < 0 ? quarter + 4 : quarter;
}

// Maps page space to the rectangle (x, y, w, h) of a bitmap, y down, turned clockwise by
// `quarter` quarter turns, so that the visible box fills the rectangle.
fz_matrix pageToDevice(const Box &box, int quarter, double x, double y, double w, double h) {
    const bool sideways = quarter % 2 == 1;
    const double sx = w / (sideways ? box.top - box.bottom : box.right - box.left);
    const double sy = h / (sideways ? box.right - box.left : box.top - box.bottom);
    double a, b, c, d, e, f;
    switch (quarter) {
    case 1:
        a = 0, b = sy, c = sx, d = 0, e = -box.bottom * sx, f = -box.left * sy;
        break;
    case 2:
        a = -sx, b = 0, c = 0, d = sy, e = box.right * sx, f = -box.bottom * sy;
        break;
    case 3:
        a = 0, b = -sy, c = -sx, d = 0, e = box.top * sx, f = box.right * sy;
        break;
    default:
        a = sx, b = 0, c = 0, d = -sy, e = -box.left * sx, f = box.top * sy;
        break;
    }
    return fz_make_matrix(float(a), float(b), float(c), float(d), float(e + x), float(f + y));
}

// Collects the paths that the page's own content paints, with the transformation matrix each was
// painted with. MuPDF allocates the processor as plain memory, so the C++ state lives outside.
struct CollectorState {
    std::vector<fz_matrix> saved;
    std::vector<fpdf_pathsegment_handle> path;
    std::vector<fpdf_pageobject_handle> *objects = nullptr;
    fz_matrix ctm = fz_identity;
    float currentX = 0, currentY = 0;
    float startX = 0, startY = 0;
    bool failed = false; // out of memory: the objects are incomplete
};

struct Collector {
    pdf_processor super;
    CollectorState *state;
};

CollectorState &stateOf(pdf_processor *proc) {
    return *reinterpret_cast<Collector *>(proc)->state;
}

void addSegment(CollectorState &s, float x, float y, int type) {
    try {
        s.path.push_back({x, y, type, false});
    } catch (...) {
        s.failed = true;
    }
}

void closeSubpath(CollectorState &s) {
    if (s.path.empty())
        return;
    s.path.back().close = true;
    s.currentX = s.startX;
    s.currentY = s.startY;
}

void paintPath(CollectorState &s) {
    if (!s.path.empty()) {
        try {
            FS_MATRIX m{s.ctm.a, s.ctm.b, s.ctm.c, s.ctm.d, s.ctm.e, s.ctm.f};
            s.objects->push_back({m, std::move(s.path)});
        } catch (...) {
            s.failed = true;
        }
    }
    s.path.clear();
}

void opQ(fz_context *, pdf_processor *proc) {
    CollectorState &s = stateOf(proc);
    if (!s.saved.empty()) {
        s.ctm = s.saved.back();
        s.saved.pop_back();
    }
}
void opq(fz_context *, pdf_processor *proc) {
    CollectorState &s = stateOf(proc);
    try {
        s.saved.push_back(s.ctm);
    } catch (...) {
        s.failed = true;
    }
}
void opcm(fz_context *, pdf_processor *proc, float a, float b, float c, float d, float e, float f) {
    CollectorState &s = stateOf(proc);
    s.ctm = fz_concat(fz_make_matrix(a, b, c, d, e, f), s.ctm);
}
void opm(fz_context *, pdf_processor *proc, float x, float y) {
    CollectorState &s = stateOf(proc);
    addSegment(s, x, y, FPDF_SEGMENT_MOVETO);
    s.currentX = s.startX = x;
    s.currentY = s.startY = y;
}
void opl(fz_context *, pdf_processor *proc, float x, float y) {
    CollectorState &s = stateOf(proc);
    addSegment(s, x, y, FPDF_SEGMENT_LINETO);
    s.currentX = x;
    s.currentY = y;
}
void curve(CollectorState &s, float x1, float y1, float x2, float y2, float x3, float y3) {
    addSegment(s, x1, y1, FPDF_SEGMENT_BEZIERTO);
    addSegment(s, x2, y2, FPDF_SEGMENT_BEZIERTO);
    addSegment(s, x3, y3, FPDF_SEGMENT_BEZIERTO);
    s.currentX = x3;
    s.currentY = y3;
}
void opc(fz_context *, pdf_processor *proc, float x1, float y1, float x2, float y2, float x3, float y3) {
    curve(stateOf(proc), x1, y1, x2, y2, x3, y3);
}
void opv(fz_context *, pdf_processor *proc, float x2, float y2, float x3, float y3) {
    CollectorState &s = stateOf(proc);
    curve(s, s.currentX, s.currentY, x2, y2, x3, y3);
}
void opy(fz_context *, pdf_processor *proc, float x1, float y1, float x3, float y3) {
    curve(stateOf(proc), x1, y1, x3, y3, x3, y3);
}
void oph(fz_context *, pdf_processor *proc) {
    closeSubpath(stateOf(proc));
}
void opre(fz_context *, pdf_processor *proc, float x, float y, float w, float h) {
    CollectorState &s = stateOf(proc);
    addSegment(s, x, y, FPDF_SEGMENT_MOVETO);
    addSegment(s, x + w, y, FPDF_SEGMENT_LINETO);
    addSegment(s, x + w, y + h, FPDF_SEGMENT_LINETO);
    addSegment(s, x, y + h, FPDF_SEGMENT_LINETO);
    s.startX = x;
    s.startY = y;
    closeSubpath(s);
}
void opPaint(fz_context *, pdf_processor *proc) {
    paintPath(stateOf(proc));
}
void opClosePaint(fz_context *, pdf_processor *proc) {
    CollectorState &s = stateOf(proc);
    closeSubpath(s);
    paintPath(s);
}
// "n" ends a path without painting it: a path that only clips is no page object.
void opn(fz_context *, pdf_processor *proc) {
    stateOf(proc).path.clear();
}

void readObjects(fpdf_page_handle *page) {
    page->objectsRead = true;
    CollectorState state;
    state.objects = &page->objects;
    CollectorState *statePtr = &state;
    pdf_processor *proc = nullptr;
    fz_var(proc);
    fz_try(g_ctx) {
        Collector *collector = static_cast<Collector *>(pdf_new_processor(g_ctx, sizeof(Collector)));
        proc = &collector->super;
        collector->state = statePtr;
        proc->op_q = opq;
        proc->op_Q = opQ;
        proc->op_cm = opcm;
        proc->op_m = opm;
        proc->op_l = opl;
        proc->op_c = opc;
        proc->op_v = opv;
        proc->op_y = opy;
        proc->op_h = oph;
        proc->op_re = opre;
        proc->op_S = opPaint;
        proc->op_F = opPaint;
        proc->op_f = opPaint;
        proc->op_fstar = opPaint;
        proc->op_B = opPaint;
        proc->op_Bstar = opPaint;
        proc->op_s = opClosePaint;
        proc->op_b = opClosePaint;
        proc->op_bstar = opClosePaint;
        proc->op_n = opn;
        pdf_process_contents(g_ctx, proc, page->document->doc, pdf_page_resources(g_ctx, page->page),
                             pdf_page_contents(g_ctx, page->page), nullptr);
        pdf_close_processor(g_ctx, proc);
    }
    fz_always(g_ctx) {
        pdf_drop_processor(g_ctx, proc);
    }
    fz_catch(g_ctx) {
        // A damaged content stream: keep the paths read before the damage.
    }
}

// A device that only counts the segments of the paths it is given, with the height each spans (a
// scan converter visits every segment on every pixel row it spans, so the sum of the heights is
// what drawing costs), and stops the run by throwing once the count passes the limit.
struct CountingDevice {
    fz_device super;
    long long count;
    long long stopAfter;
    double height;  // sum of the segments' heights, points
    double work;    // sum over the paths of segments times height, points
    fz_matrix ctm;  // of the path being walked
    float startY;   // of the subpath, transformed
    float currentY; // transformed
};

CountingDevice &counter(void *arg) {
    return *static_cast<CountingDevice *>(arg);
}

float deviceY(const CountingDevice &d, float x, float y) {
    return fz_transform_point_xy(x, y, d.ctm).y;
}

void countTo(fz_context *ctx, CountingDevice &d, float y) {
    if (std::isfinite(y) && std::isfinite(d.currentY))
        d.height += std::fabs(double(y) - d.currentY);
    d.currentY = y;
    if (++d.count > d.stopAfter)
        fz_throw(ctx, FZ_ERROR_GENERIC, "too many segments");
}
void countMove(fz_context *ctx, void *arg, float x, float y) {
    CountingDevice &d = counter(arg);
    d.currentY = d.startY = deviceY(d, x, y);
    if (++d.count > d.stopAfter)
        fz_throw(ctx, FZ_ERROR_GENERIC, "too many segments");
}
void countLine(fz_context *ctx, void *arg, float x, float y) {
    CountingDevice &d = counter(arg);
    countTo(ctx, d, deviceY(d, x, y));
}
// A curve spans at most the heights of its control polygon; it counts as one segment.
void countCurve(fz_context *ctx, void *arg, float x1, float y1, float x2, float y2, float x3, float y3) {
    CountingDevice &d = counter(arg);
    const float a = deviceY(d, x1, y1), b = deviceY(d, x2, y2);
    if (std::isfinite(a) && std::isfinite(b) && std::isfinite(d.currentY))
        d.height += std::fabs(double(a) - d.currentY) + std::fabs(double(b) - a);
    d.currentY = b;
    countTo(ctx, d, deviceY(d, x3, y3));
}
void countClose(fz_context *ctx, void *arg) {
    CountingDevice &d = counter(arg);
    countTo(ctx, d, d.startY);
}

void countPath(fz_context *ctx, fz_device *dev, const fz_path *path, fz_matrix ctm) {
    // Only the first four are given: the library builds the other kinds of segment from them.
    static const fz_path_walker walker = {countMove, countLine, countCurve, countClose,
                                          nullptr,   nullptr,   nullptr,    nullptr};
    CountingDevice &d = counter(dev);
    d.ctm = ctm;
    d.startY = d.currentY = 0.0f;
    const long long countBefore = d.count;
    const double heightBefore = d.height;
    // Added up also when the walk stops at the limit.
    fz_try(ctx) {
        fz_walk_path(ctx, path, &walker, dev);
    }
    fz_always(ctx) {
        d.work += double(d.count - countBefore) * (d.height - heightBefore);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}
void countFill(fz_context *ctx, fz_device *dev, const fz_path *path, int, fz_matrix ctm, fz_colorspace *, const float *,
               float, fz_color_params) {
    countPath(ctx, dev, path, ctm);
}
void countStroke(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *, fz_matrix ctm,
                 fz_colorspace *, const float *, float, fz_color_params) {
    countPath(ctx, dev, path, ctm);
}
void countClip(fz_context *ctx, fz_device *dev, const fz_path *path, int, fz_matrix ctm, fz_rect) {
    countPath(ctx, dev, path, ctm);
}
void countClipStroke(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *, fz_matrix ctm,
                     fz_rect) {
    countPath(ctx, dev, path, ctm);
}

} // namespace

extern "C" {

long long FPDFPage_CountDrawnSegments(FPDF_PAGE page, int flags, long long stopAfter, double *height,
                                      double *pathWork) {
    if (height)
        *height = 0.0;
    if (pathWork)
        *pathWork = 0.0;
    if (!page)
        return -1;
    CountingDevice *device = nullptr;
    long long count = -1;
    fz_var(device);
    fz_var(count);
    fz_try(g_ctx) {
        device = reinterpret_cast<CountingDevice *>(fz_new_device_of_size(g_ctx, sizeof(CountingDevice)));
        device->count = 0;
        device->stopAfter = stopAfter;
        device->height = 0.0;
        device->work = 0.0;
        device->super.fill_path = countFill;
        device->super.stroke_path = countStroke;
        device->super.clip_path = countClip;
        device->super.clip_stroke_path = countClipStroke;
        pdf_run_page_contents(g_ctx, page->page, &device->super, fz_identity, nullptr);
        if (flags & FPDF_ANNOT) {
            pdf_run_page_annots(g_ctx, page->page, &device->super, fz_identity, nullptr);
            pdf_run_page_widgets(g_ctx, page->page, &device->super, fz_identity, nullptr);
        }
        fz_close_device(g_ctx, &device->super);
        count = device->count;
    }
    fz_always(g_ctx) {
        // Past the limit, or damaged content: what was counted up to there is what drawing meets.
        if (device) {
            if (count < 0)
                count = device->count;
            if (height)
                *height = device->height;
            if (pathWork)
                *pathWork = device->work;
            fz_drop_device(g_ctx, &device->super);
        }
    }
    fz_catch(g_ctx) {}
    return count;
}

void FPDF_InitLibraryWithConfig(const FPDF_LIBRARY_CONFIG *) {
    if (g_ctx)
        return;
    g_ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (g_ctx) {
        fz_set_warning_callback(g_ctx, quiet, nullptr);
        fz_set_error_callback(g_ctx, quiet, nullptr);
    }
}

unsigned long FPDF_GetLastError() {
    return g_lastError;
}

FPDF_DOCUMENT FPDF_LoadMemDocument64(const void *data, size_t size, const char *password) {
    if (!g_ctx) {
        g_lastError = FPDF_ERR_UNKNOWN;
        return nullptr;
    }
    fpdf_document_handle *handle = new (std::nothrow) fpdf_document_handle;
    if (!handle) {
        g_lastError = FPDF_ERR_UNKNOWN;
        return nullptr;
    }
    fz_stream *stream = nullptr;
    pdf_document *doc = nullptr;
    unsigned long code = FPDF_ERR_SUCCESS;
    int pages = 0;
    fz_var(stream);
    fz_var(doc);
    fz_var(code);
    fz_var(pages);
    fz_try(g_ctx) {
        stream = fz_open_memory(g_ctx, static_cast<const unsigned char *>(data), size);
        // Opened as PDF whatever the bytes look like, never as another kind of document.
        doc = pdf_open_document_with_stream(g_ctx, stream);
        pdf_disable_js(g_ctx, doc);
        if (pdf_needs_password(g_ctx, doc) && !pdf_authenticate_password(g_ctx, doc, password ? password : "")) {
            code = FPDF_ERR_PASSWORD;
        } else {
            code = FPDF_ERR_FORMAT; // a page tree that cannot be counted is damage
            if (!pdf_is_dict(g_ctx, pdf_dict_get(g_ctx, pdf_trailer(g_ctx, doc), PDF_NAME(Root))))
                fz_throw(g_ctx, FZ_ERROR_GENERIC, "no document catalogue");
            pages = pdf_count_pages(g_ctx, doc);
            code = pages >= 0 ? FPDF_ERR_SUCCESS : FPDF_ERR_FORMAT; // a negative /Count
        }
    }
    fz_always(g_ctx) {
        fz_drop_stream(g_ctx, stream);
    }
    fz_catch(g_ctx) {
        if (code == FPDF_ERR_SUCCESS) {
            // Opening failed. MuPDF's message names the encryption ("unknown encryption handler",
            // "unknown crypt revision", ...) when it met a security handler or method it does not
            // know; anything else is a file that is no PDF or is damaged.
            const char *message = fz_caught_message(g_ctx);
            code = message && std::strstr(message, "crypt") ? FPDF_ERR_SECURITY : FPDF_ERR_FORMAT;
        }
    }
    if (code != FPDF_ERR_SUCCESS) {
        pdf_drop_document(g_ctx, doc);
        delete handle;
        g_lastError = code;
        return nullptr;
    }
    handle->doc = doc;
    handle->pageCount = pages;
    g_lastError = FPDF_ERR_SUCCESS;
    return handle;
}

void FPDF_CloseDocument(FPDF_DOCUMENT document) {
    if (!document)
        return;
    pdf_drop_document(g_ctx, document->doc);
    delete document;
}

int FPDF_GetPageCount(FPDF_DOCUMENT document) {
    return document ? document->pageCount : 0;
}

FPDF_PAGE FPDF_LoadPage(FPDF_DOCUMENT document, int index) {
    if (!document || index < 0 || index >= document->pageCount) {
        g_lastError = FPDF_ERR_PAGE;
        return nullptr;
    }
    fpdf_page_handle *handle = new (std::nothrow) fpdf_page_handle;
    if (!handle) {
        g_lastError = FPDF_ERR_UNKNOWN;
        return nullptr;
    }
    pdf_page *page = nullptr;
    fz_var(page);
    fz_try(g_ctx) {
        page = pdf_load_page(g_ctx, document->doc, index);
    }
    fz_catch(g_ctx) {
        page = nullptr;
    }
    if (!page) {
        delete handle;
        g_lastError = FPDF_ERR_PAGE;
        return nullptr;
    }
    handle->document = document;
    handle->page = page;
    return handle;
}

void FPDF_ClosePage(FPDF_PAGE page) {
    if (!page)
        return;
    fz_drop_page(g_ctx, &page->page->super);
    delete page;
}

float FPDF_GetPageWidthF(FPDF_PAGE page) {
    if (!page)
        return 0.0f;
    const Box box = visibleBox(page->page->obj);
    return float(rotationOf(page->page->obj) % 2 ? box.top - box.bottom : box.right - box.left);
}

float FPDF_GetPageHeightF(FPDF_PAGE page) {
    if (!page)
        return 0.0f;
    const Box box = visibleBox(page->page->obj);
    return float(rotationOf(page->page->obj) % 2 ? box.right - box.left : box.top - box.bottom);
}

static FPDF_BOOL giveBox(FPDF_PAGE page, pdf_obj *key, float *left, float *bottom, float *right, float *top) {
    Box box;
    if (!page || !readBox(page->page->obj, key, box))
        return 0;
    if (left)
        *left = float(box.left);
    if (bottom)
        *bottom = float(box.bottom);
    if (right)
        *right = float(box.right);
    if (top)
        *top = float(box.top);
    return 1;
}

FPDF_BOOL FPDFPage_GetCropBox(FPDF_PAGE page, float *left, float *bottom, float *right, float *top) {
    return giveBox(page, PDF_NAME(CropBox), left, bottom, right, top);
}

FPDF_BOOL FPDFPage_GetMediaBox(FPDF_PAGE page, float *left, float *bottom, float *right, float *top) {
    return giveBox(page, PDF_NAME(MediaBox), left, bottom, right, top);
}

int FPDFPage_GetRotation(FPDF_PAGE page) {
    return page ? rotationOf(page->page->obj) : 0;
}

void FPDFPage_SetRotation(FPDF_PAGE page, int rotate) {
    if (!page)
        return;
    const int quarter = (rotate % 4 + 4) % 4;
    fz_try(g_ctx) {
        pdf_dict_put_int(g_ctx, page->page->obj, PDF_NAME(Rotate), quarter * 90);
    }
    fz_catch(g_ctx) {}
}

void FPDFPage_SetCropBox(FPDF_PAGE page, float left, float bottom, float right, float top) {
    if (!page)
        return;
    fz_try(g_ctx) {
        pdf_dict_put_rect(g_ctx, page->page->obj, PDF_NAME(CropBox), fz_make_rect(left, bottom, right, top));
    }
    fz_catch(g_ctx) {}
}

FPDF_BITMAP FPDFBitmap_CreateEx(int width, int height, int format, void *first_scan, int stride) {
    // Only four bytes a pixel over the caller's memory.
    if (format != FPDFBitmap_BGRx || !first_scan || width <= 0 || height <= 0 || stride / 4 < width)
        return nullptr;
    return new (std::nothrow) fpdf_bitmap_handle{width, height, stride, static_cast<unsigned char *>(first_scan)};
}

FPDF_BOOL FPDFBitmap_FillRect(FPDF_BITMAP bitmap, int left, int top, int width, int height, FPDF_DWORD color) {
    if (!bitmap || width <= 0 || height <= 0)
        return 0;
    const long x0 = std::max(0L, long(left)), y0 = std::max(0L, long(top));
    const long x1 = std::min(long(bitmap->width), long(left) + width);
    const long y1 = std::min(long(bitmap->height), long(top) + height);
    const unsigned char bgra[4] = {
        static_cast<unsigned char>(color & 0xff), static_cast<unsigned char>((color >> 8) & 0xff),
        static_cast<unsigned char>((color >> 16) & 0xff), static_cast<unsigned char>((color >> 24) & 0xff)};
    for (long y = y0; y < y1; ++y) {
        unsigned char *p = bitmap->pixels + y * static_cast<long>(bitmap->stride) + x0 * 4;
        for (long x = x0; x < x1; ++x, p += 4)
            std::memcpy(p, bgra, 4);
    }
    return 1;
}

void FPDFBitmap_Destroy(FPDF_BITMAP bitmap) {
    delete bitmap;
}

void FPDF_RenderPageBitmap(FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y,
                           int rotate, int flags) {
    if (!bitmap || !page || size_x <= 0 || size_y <= 0)
        return;
    pdf_page *pdfPage = page->page;
    const Box box = visibleBox(pdfPage->obj);
    const int quarter = (rotationOf(pdfPage->obj) + (rotate % 4 + 4) % 4) % 4;
    const fz_matrix wanted = pageToDevice(box, quarter, start_x, start_y, size_x, size_y);
    fz_irect clip = fz_make_irect(std::max(0, start_x), std::max(0, start_y),
                                  int(std::min(long(bitmap->width), long(start_x) + size_x)),
                                  int(std::min(long(bitmap->height), long(start_y) + size_y)));
    if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0)
        return;
    fz_pixmap *pixmap = nullptr;
    fz_device *device = nullptr;
    fz_var(pixmap);
    fz_var(device);
    fz_try(g_ctx) {
        // MuPDF runs a page in its own page space (the visible box, y down, turned by the page's
        // rotation as MuPDF reads it); undoing that transform first makes `wanted` the whole map.
        fz_rect mediabox;
        fz_matrix pageCtm;
        pdf_page_transform(g_ctx, pdfPage, &mediabox, &pageCtm);
        fz_matrix fromMupdf;
        if (fz_try_invert_matrix(&fromMupdf, pageCtm))
            fz_throw(g_ctx, FZ_ERROR_GENERIC, "degenerate page transform");
        const fz_matrix ctm = fz_concat(fromMupdf, wanted);
        // Four bytes a pixel as blue, green, red and a fourth byte MuPDF treats as alpha: the
        // bitmap was filled opaque, and drawing over opaque pixels keeps them opaque.
        pixmap = fz_new_pixmap_with_data(g_ctx, fz_device_bgr(g_ctx), bitmap->width, bitmap->height, nullptr, 1,
                                         bitmap->stride, bitmap->pixels);
        device = fz_new_draw_device_with_bbox(g_ctx, fz_identity, pixmap, &clip);
        pdf_run_page_contents(g_ctx, pdfPage, device, ctm, nullptr);
        if (flags & FPDF_ANNOT) {
            pdf_run_page_annots(g_ctx, pdfPage, device, ctm, nullptr);
            pdf_run_page_widgets(g_ctx, pdfPage, device, ctm, nullptr);
        }
        fz_close_device(g_ctx, device);
    }
    fz_always(g_ctx) {
        fz_drop_device(g_ctx, device);
        fz_drop_pixmap(g_ctx, pixmap);
    }
    fz_catch(g_ctx) {
        // Damaged content: what was drawn before the damage stays.
    }
}

int FPDFPage_CountObjects(FPDF_PAGE page) {
    if (!page)
        return -1;
    if (!page->objectsRead)
        readObjects(page);
    return int(page->objects.size());
}

FPDF_PAGEOBJECT FPDFPage_GetObject(FPDF_PAGE page, int index) {
    if (!page)
        return nullptr;
    if (!page->objectsRead)
        readObjects(page);
    if (index < 0 || size_t(index) >= page->objects.size())
        return nullptr;
    return &page->objects[size_t(index)];
}

int FPDFPageObj_GetType(FPDF_PAGEOBJECT object) {
    return object ? FPDF_PAGEOBJ_PATH : FPDF_PAGEOBJ_UNKNOWN;
}

FPDF_BOOL FPDFPageObj_GetMatrix(FPDF_PAGEOBJECT object, FS_MATRIX *matrix) {
    if (!object || !matrix)
        return 0;
    *matrix = object->matrix;
    return 1;
}

int FPDFPath_CountSegments(FPDF_PAGEOBJECT path) {
    return path ? int(path->segments.size()) : -1;
}

FPDF_PATHSEGMENT FPDFPath_GetPathSegment(FPDF_PAGEOBJECT path, int index) {
    if (!path || index < 0 || size_t(index) >= path->segments.size())
        return nullptr;
    return &path->segments[size_t(index)];
}

FPDF_BOOL FPDFPathSegment_GetPoint(FPDF_PATHSEGMENT segment, float *x, float *y) {
    if (!segment || !x || !y)
        return 0;
    *x = segment->x;
    *y = segment->y;
    return 1;
}

int FPDFPathSegment_GetType(FPDF_PATHSEGMENT segment) {
    return segment ? segment->type : FPDF_SEGMENT_UNKNOWN;
}

FPDF_BOOL FPDFPathSegment_GetClose(FPDF_PATHSEGMENT segment) {
    return segment && segment->close ? 1 : 0;
}

} // extern "C"

namespace {

struct WriterState {
    FPDF_FILEWRITE *writer;
    int64_t written; // bytes handed to the writer so far
};

// The writer needs to know its offsets for the cross-reference table.
int64_t tellCaller(fz_context *, void *opaque) {
    return static_cast<WriterState *>(opaque)->written;
}

void writeToCaller(fz_context *ctx, void *opaque, const void *data, size_t n) {
    FPDF_FILEWRITE *writer = static_cast<WriterState *>(opaque)->writer;
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    // The callback takes an unsigned long a block; pass large blocks in pieces.
    while (n > 0) {
        const size_t piece = std::min<size_t>(n, 1u << 30);
        if (!writer->WriteBlock(writer, bytes, static_cast<unsigned long>(piece)))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the writer refused a block");
        bytes += piece;
        n -= piece;
        static_cast<WriterState *>(opaque)->written += int64_t(piece);
    }
}

} // namespace

extern "C" FPDF_BOOL FPDF_SaveAsCopy(FPDF_DOCUMENT document, FPDF_FILEWRITE *writer, FPDF_DWORD) {
    if (!document || !writer || !writer->WriteBlock)
        return 0;
    WriterState state{writer, 0};
    WriterState *statePtr = &state;
    fz_output *out = nullptr;
    FPDF_BOOL ok = 0;
    fz_var(out);
    fz_var(ok);
    fz_try(g_ctx) {
        out = fz_new_output(g_ctx, 8192, statePtr, writeToCaller, nullptr, nullptr);
        out->tell = tellCaller;
        pdf_write_options options = pdf_default_write_options;
        pdf_write_document(g_ctx, document->doc, out, &options);
        fz_close_output(g_ctx, out);
        ok = 1;
    }
    fz_always(g_ctx) {
        fz_drop_output(g_ctx, out);
    }
    fz_catch(g_ctx) {
        ok = 0;
    }
    return ok;
}
