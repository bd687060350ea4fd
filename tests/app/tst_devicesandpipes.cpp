// Every reader of outside files, given what is no regular file: a pipe (whose open would wait for a
// writer for ever), an endless device and a folder. Each must answer with a sentence at once.
#include "descriptions/TmdDescriptionDialog.h"
#include "document/MaterialLibraryFile.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFiles.h"
#include "gsz/GszImporter.h"
#include "import/BackgroundImage.h"
#include "import/DxfImporter.h"
#include "import/PdfPage.h"
#include "import/TvdImporter.h"

#include "tests/support/fifo_rescue.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Crosses nine readers with three kinds of path and checks the wording of the refusal. The data
// slot builds the rows, and the test slot makes the path for a row and passes it to refusal().
// That function folds the different ways of failing, a thrown exception, a returned status, an
// error string or a label's text, into one QString. An empty result means the reader took the
// path, which then fails the check on the sentence.
enum class Reader { Project, MaterialLibrary, Gsz, Dxf, Tvd, ModelDescription, PdfPages, PdfRender, Picture };
enum class Kind { Pipe, Device, Folder };

// What the reader says about path; empty when it read the file.
QString refusal(Reader reader, const QString &path) {
    const std::string utf8 = path.toUtf8().toStdString();
    try {
        switch (reader) {
        case Reader::Project:
            tarvelo::readProjectFile(path);
            return {};
        case Reader::MaterialLibrary: {
            tarvelo::ProjectDocument document;
            const tarvelo::LibraryFileStatus status = tarvelo::loadMaterialLibrary(document, path);
            return status.ok ? QString() : status.message;
        }
        case Reader::Gsz:
            tarvelo::parseGszFile(utf8);
            return {};
        case Reader::Dxf:
            tarvelo::parseDxfFile(utf8);
            return {};
        case Reader::Tvd:
            tarvelo::parseTvdFile(utf8);
            return {};
        // The dialog is never shown; openPath leaves its complaint in the label named tmdErrors.
        // The lookup goes by that object name and its result is dereferenced at once, so renaming
        // the label crashes this case.
        case Reader::ModelDescription: {
            tarvelo::TmdDescriptionDialog dialog(nullptr, QString());
            dialog.openPath(path);
            return dialog.findChild<QLabel *>(QStringLiteral("tmdErrors"))->text();
        }
        case Reader::PdfPages: {
            QString error;
            // Only a negative count is a failure here; a count of 0 would pass as a file that was
            // read.
            return tarvelo::pdfPageCount(path, &error) < 0 ? error : QString();
        }
        case Reader::PdfRender: {
            QString error;
            return tarvelo::renderPdfPage(path, 0, 72.0, &error).isNull() ? error : QString();
        }
        case Reader::Picture: {
            tarvelo::BackgroundImageState state;
            state.file = path;
            QString error;
            return tarvelo::loadBackgroundImage(state, &error).isNull() ? error : QString();
        }
        }
    } catch (const std::exception &error) {
        // Decoded as UTF-8, the encoding used for the paths handed in, so that the later search
        // for the path in the sentence can match.
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

// Lets the enums travel through the test table's columns and QFETCH. The macro has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Kind)

class TestDevicesAndPipes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyReaderRefusesWhatIsNoRegularFile_data();
    void everyReaderRefusesWhatIsNoRegularFile();
};

void TestDevicesAndPipes::everyReaderRefusesWhatIsNoRegularFile_data() {
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<Kind>("kind");
    const std::pair<const char *, Reader> readers[] = {
        {"project", Reader::Project},
        {"material library", Reader::MaterialLibrary},
        {"gsz", Reader::Gsz},
        {"dxf", Reader::Dxf},
        {"tvd", Reader::Tvd},
        {"model description", Reader::ModelDescription},
        {"pdf page count", Reader::PdfPages},
        {"pdf page", Reader::PdfRender},
        {"picture", Reader::Picture},
    };
    const std::pair<const char *, Kind> kinds[] = {
        {"pipe", Kind::Pipe}, {"/dev/zero", Kind::Device}, {"folder", Kind::Folder}};
    for (const auto &[readerName, reader] : readers) {
        // Gives 9 x 3 = 27 rows, named like "gsz, /dev/zero".
        for (const auto &[kindName, kind] : kinds)
            QTest::addRow("%s, %s", readerName, kindName) << reader << kind;
    }
}

void TestDevicesAndPipes::everyReaderRefusesWhatIsNoRegularFile() {
    QFETCH(Reader, reader);
    QFETCH(Kind, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared outside the switch so that it outlives the call to refusal(), and after dir so that
    // it is destroyed before the folder is removed.
    std::unique_ptr<test_support::FifoRescue> fifo;
    QString path;
    switch (kind) {
    case Kind::Pipe:
        path = dir.filePath(QStringLiteral("drawing.pdf"));
        fifo = std::make_unique<test_support::FifoRescue>(QFile::encodeName(path).toStdString());
        QVERIFY(fifo->ok());
        break;
    case Kind::Device:
        path = QStringLiteral("/dev/zero");
        break;
    case Kind::Folder:
        path = dir.filePath(QStringLiteral("folder.pdf"));
        QVERIFY(QDir().mkpath(path));
        break;
    }
    const QString said = refusal(reader, path);
    // The sentence is also the failure message, so a failing row shows what the reader said
    // instead.
    QVERIFY2(said.contains(QStringLiteral("not a regular file")), qPrintable(said));
    // The data-file import names its file in the box around the sentence.
    if (reader != Reader::Tvd)
        QVERIFY2(said.contains(path), qPrintable(said));
}

QTEST_MAIN(TestDevicesAndPipes)
#include "tst_devicesandpipes.moc"
