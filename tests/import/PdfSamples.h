#pragma once
// Shared by the PDF tests: hand-made PDFs whose every path operator is known, pages drawn by
// QPdfWriter, and running the outside tools (python3 with cairo, qpdf, pdftoppm).
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace pdf_test {

// A PDF with the given objects (numbered from 1, without "obj"/"endobj"), a correct cross-reference
// table and object 1 as the catalogue.
inline QByteArray buildPdf(const QList<QByteArray> &objects) {
    QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline QByteArray stream(const QByteArray &dictionaryEntries, const QByteArray &content) {
    return "<< " + dictionaryEntries + " /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
           "\nendstream";
}

// One page with the content stream `content`. `pageEntries` goes into the page dictionary (a
// /MediaBox is added when it has none), `pagesEntries` into the page tree's (inherited values),
// `resources` is the page's resource dictionary and `extra` are objects 5, 6, ...
inline QByteArray onePagePdf(const QByteArray &content, QByteArray pageEntries = {},
                             const QByteArray &pagesEntries = {}, const QByteArray &resources = "<< >>",
                             const QList<QByteArray> &extra = {}) {
    if (!pageEntries.contains("/MediaBox") && !pagesEntries.contains("/MediaBox"))
        pageEntries += " /MediaBox [0 0 200 100]";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 " + pagesEntries + " >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + resources + " " + pageEntries + " >>",
        stream({}, content)};
    objects += extra;
    return buildPdf(objects);
}

inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An A4 page drawn by QPdfWriter: a slope drawing's grid of thin lines, a polyline and a caption.
inline void writeQtPage(const QString &path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setPen(QPen(Qt::black, 1.5));
    for (int x = 50; x <= 550; x += 100)
        painter.drawLine(QPointF(x, 100), QPointF(x, 700));
    for (int y = 100; y <= 700; y += 100)
        painter.drawLine(QPointF(50, y), QPointF(550, y));
    painter.setPen(QPen(Qt::black, 3));
    const QPointF ground[] = {{50, 300}, {200, 300}, {400, 500}, {550, 500}};
    painter.drawPolyline(ground, 4);
    painter.setFont(QFont("DejaVu Sans", 12));
    painter.drawText(QPointF(60, 80), "Section A-A, scale 1:200");
}

// Runs a program found on the PATH; false (with the reason) when it is missing or fails.
inline bool runTool(const QString &program, const QStringList &args, QString *reason, QByteArray *output = nullptr,
                    const QByteArray &input = {}) {
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        *reason = program + " is not installed";
        return false;
    }
    QProcess p;
    p.start(found, args);
    if (!input.isEmpty()) {
        p.write(input);
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *reason = program + " failed: " + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

} // namespace pdf_test
