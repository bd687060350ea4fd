// Export picture and Copy picture: the dialog and its stored settings, the file names offered and
// taken, the size asked and the size text, the failures' warning box, an SVG read back by
// rsvg-convert, an EMF written, and the clipboard's two formats.
#include "../canvas/paintscenes.h"
#include "../widgets/TestSettings.h"

#include "report/PictureExport.h"
#include "report/SectionPicture.h"
#include "tests/support/file_size_limit.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using tarvelo::PictureExport;

namespace {

// One set of answers for the export dialog. kind is the data of the combo box item, not its index:
// 0 is PNG, 1 SVG and 2 EMF. width is in centimetres. The defaults are the values the dialog shows
// on first use.
struct DialogValues {
    int kind = 0;
    bool asCopy = true;
    double width = 16.0;
    int dpi = 300;
};

// Answers the next modal dialog or message box once it shows: with the values given (a dialog),
// or by closing it (a message box, whose text is kept).
class ModalAnswer : public QObject {
public:
    // Left empty, the dialog's fields stay as they were built and only OK or Cancel is pressed.
    std::optional<DialogValues> values;
    bool accept = true;
    QString messageText;
    bool messageShown = false;

    // Has to be called before the dialog opens, since a modal dialog holds the caller until it
    // closes. The zero timer then fires inside the dialog's own event loop. One call answers one
    // dialog.
    void arm() {
        QTimer::singleShot(0, this, [this] { answer(); });
    }

private:
    // Polls through arm() until a modal widget is up, then answers it according to its type.
    void answer() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            arm();
            return;
        }
        // Asked before the cast to QDialog because a QMessageBox is a QDialog too and would pass
        // that cast.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messageShown = true;
            messageText = box->text();
            box->accept();
            return;
        }
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (values) {
            auto *kind = dialog->findChild<QComboBox *>(QStringLiteral("exportPictureKind"));
            // findData turns the kind into the item's index, so the order of the items in the box
            // does not matter.
            kind->setCurrentIndex(kind->findData(values->kind));
            dialog->findChild<QCheckBox *>(QStringLiteral("exportPictureAsCopy"))->setChecked(values->asCopy);
            // setValue works on a disabled box as well and brings the number into the box's range:
            // 3.0 becomes the narrowest width the dialog allows.
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("exportPictureWidth"))->setValue(values->width);
            dialog->findChild<QSpinBox *>(QStringLiteral("exportPictureDpi"))->setValue(values->dpi);
        }
        if (accept)
            dialog->accept();
        else
            dialog->reject();
        // A message box may follow the dialog.
        QTimer::singleShot(0, this, [this] {
            // Looks once and does not arm again, because an export that succeeds shows no box.
            // With no modal widget open the cast gets null and gives null.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                messageShown = true;
                messageText = box->text();
                box->accept();
            }
        });
    }
};

} // namespace

// Runs PictureExport against a real canvas and status line. The canvas, the status line, the
// export and the stored settings are made anew for each test by init(), while dir_ and answer_
// live for the whole run. Files one test writes into dir_ are therefore still there for the next.
class TestPictureExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(settings_.isValid() && dir_.isValid()); }
    void init();
    void cleanup();

    void firstUseAndTheDialogsRules();
    void unknownStoredKindSelectsPng();
    void damagedStoredSettingsGiveTheDefaults_data();
    void damagedStoredSettingsGiveTheDefaults();
    void settingsKeptWhenTheFileChoiceIsCancelled();
    void offeredNames_data();
    void offeredNames();
    void typedNames_data();
    void typedNames();
    void widthAskedGivesThatWidth();
    void widthTheSectionCannotReachGetsTheNote();
    void failedWriteWarnsAndLeavesTheStatus_data();
    void failedWriteWarnsAndLeavesTheStatus();
    void fullDeviceKeepsTheOldPicture_data();
    void fullDeviceKeepsTheOldPicture();
    void dialogSaysTheResolutionBeforeOk_data();
    void dialogSaysTheResolutionBeforeOk();
    void promisedResolutionIsDrawnWithinTheLimit_data();
    void promisedResolutionIsDrawnWithinTheLimit();
    void svgReadBackHasTheHeadsSize();
    void emfExportReportsItsSize();
    void copyPutsImageAndSvgOnTheClipboard();
    void hiddenResultsAreSaid();
    void narrowestWidthOfTheDialogIsLegible();

private:
    // Runs Export picture with the dialog answered by values and the file chooser answering typed.
    void runExport(const DialogValues &values, const QString &typed);
    // The dialog is built but not run, so a test can read and set its fields directly. The caller
    // takes ownership, here through a unique_ptr.
    QDialog *dialog() { return export_->buildExportPictureDialog(); }

    PrivateSettings settings_;
    QTemporaryDir dir_;
    std::unique_ptr<QWidget> parent_;
    std::unique_ptr<SlopeCanvas> canvas_;
    std::unique_ptr<tarvelo::StatusLine> status_;
    // Owned by parent_ as a QObject child, so it is never deleted by hand. It is valid from init()
    // until parent_ is reset.
    PictureExport *export_ = nullptr;
    // The export asks for this through a callback, so a test may change it after init() and the
    // next export sees the new name.
    QString projectFile_;
    // The path the export suggested to the file chooser. It stays empty when the chooser was not
    // reached.
    QString offered_;
    ModalAnswer answer_;
};

// The canvas and the status line come first because the export is given bare pointers to both. The
// scene is complete before zoomToExtent(), so that the view takes in everything drawn.
void TestPictureExport::init() {
    // Without this the kind, width, resolution and folder stored by one test would become the
    // starting values of the next.
    PrivateSettings::clear();
    parent_ = std::make_unique<QWidget>();
    canvas_ = paintscene::makeCanvas(700, 450);
    paintscene::layeredSlope(*canvas_);
    paintscene::waterLoadAnchorCrack(*canvas_);
    paintscene::criticalCircleWithContours(*canvas_);
    canvas_->zoomToExtent();
    status_ = std::make_unique<tarvelo::StatusLine>();
    projectFile_.clear();
    offered_.clear();
    export_ = new PictureExport(
        canvas_.get(), status_.get(), [this] { return projectFile_; }, parent_.get());
    // The answerer outlives the single test, so old values or an old message text would otherwise
    // be taken for this test's.
    answer_.values.reset();
    answer_.accept = true;
    answer_.messageShown = false;
    answer_.messageText.clear();
}

void TestPictureExport::cleanup() {
    // The export goes first, while the canvas and status line it points to still exist.
    parent_.reset(); // owns the export
    export_ = nullptr;
    status_.reset();
    canvas_.reset();
}

// Plays a whole export: the dialog is filled from values and accepted, or rejected if
// answer_.accept is false, then the chooser returns typed. An empty typed stands for a cancelled
// file choice. The call comes back when the export has ended, and any message box is then recorded
// in answer_.
void TestPictureExport::runExport(const DialogValues &values, const QString &typed) {
    export_->setFileChooser([this, typed](QWidget *, const QString &, const QString &suggested, const QString &) {
        offered_ = suggested;
        return typed;
    });
    answer_.values = values;
    // Armed before onExportPicture(), which does not return while the dialog is open.
    answer_.arm();
    export_->onExportPicture();
}

// With empty settings the dialog shows PNG, the size of Copy picture, 16 cm and 300 dpi. The rest
// checks which fields are open: the width only when the copy size is off, the resolution not for
// an SVG.
void TestPictureExport::firstUseAndTheDialogsRules() {
    std::unique_ptr<QDialog> d(dialog());
    auto *kind = d->findChild<QComboBox *>(QStringLiteral("exportPictureKind"));
    auto *asCopy = d->findChild<QCheckBox *>(QStringLiteral("exportPictureAsCopy"));
    auto *width = d->findChild<QDoubleSpinBox *>(QStringLiteral("exportPictureWidth"));
    auto *dpi = d->findChild<QSpinBox *>(QStringLiteral("exportPictureDpi"));
    QCOMPARE(d->objectName(), QStringLiteral("exportPictureDialog"));
    QCOMPARE(kind->currentData().toInt(), 0);
    QCOMPARE(kind->count(), 3);
    QVERIFY(asCopy->isChecked());
    QVERIFY(!width->isEnabled());
    QCOMPARE(width->value(), 16.0);
    QCOMPARE(dpi->value(), 300);
    QVERIFY(dpi->isEnabled());

    // Kind 1 is SVG, which has no resolution to ask for. Going back to PNG must open the field
    // again.
    kind->setCurrentIndex(kind->findData(1));
    QVERIFY(!dpi->isEnabled());
    kind->setCurrentIndex(kind->findData(0));
    QVERIFY(dpi->isEnabled());
    asCopy->setChecked(false);
    QVERIFY(width->isEnabled());
}

void TestPictureExport::unknownStoredKindSelectsPng() {
    // The items carry 0, 1 and 2, so 7 matches none of them and the selection must not be left
    // empty.
    QSettings().setValue(QStringLiteral("exportPicture/kind"), 7);
    QSettings().setValue(QStringLiteral("exportPicture/widthCm"), 99.0); // clamped to the box's range
    std::unique_ptr<QDialog> d(dialog());
    QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("exportPictureKind"))->currentData().toInt(), 0);
    QCOMPARE(d->findChild<QDoubleSpinBox *>(QStringLiteral("exportPictureWidth"))->value(), 60.0);
}

// A stored setting that is no number of its kind gives the dialog's default, not the least the
// field allows (0 brought up to 8 cm and 72 dpi).
void TestPictureExport::damagedStoredSettingsGiveTheDefaults_data() {
    // QVariant columns keep the type of the stored value, since a number and the same number as
    // text are separate cases here.
    QTest::addColumn<QVariant>("width");
    QTest::addColumn<QVariant>("dpi");
    QTest::addColumn<double>("shownWidth");
    QTest::addColumn<int>("shownDpi");
    QTest::newRow("no numbers") << QVariant("wide") << QVariant("fine") << 16.0 << 300;
    // A number followed by a unit counts as no number: "12.5cm" gives the default 16, not 12.5.
    QTest::newRow("numbers with units") << QVariant("12.5cm") << QVariant("600dpi") << 16.0 << 300;
    // Each setting is judged by itself. The width 12.5 is kept while 600.5, not being a whole
    // number, falls back to 300.
    QTest::newRow("dpi not whole") << QVariant(12.5) << QVariant("600.5") << 12.5 << 300;
    QTest::newRow("as text") << QVariant(" 12.5 ") << QVariant("600") << 12.5 << 600;
    // Real numbers out of range are clamped, not replaced by the default: 99 becomes 60 and 5000
    // becomes 1200.
    QTest::newRow("beyond the fields") << QVariant(99.0) << QVariant(5000) << 60.0 << 1200;
}

void TestPictureExport::damagedStoredSettingsGiveTheDefaults() {
    QFETCH(QVariant, width);
    QFETCH(QVariant, dpi);
    QFETCH(double, shownWidth);
    QFETCH(int, shownDpi);
    QSettings().setValue(QStringLiteral("exportPicture/widthCm"), width);
    QSettings().setValue(QStringLiteral("exportPicture/dpi"), dpi);
    // Text is no valid kind even when it names one, so PNG is selected in every row.
    QSettings().setValue(QStringLiteral("exportPicture/kind"), QStringLiteral("svg"));
    std::unique_ptr<QDialog> d(dialog());
    QCOMPARE(d->findChild<QDoubleSpinBox *>(QStringLiteral("exportPictureWidth"))->value(), shownWidth);
    QCOMPARE(d->findChild<QSpinBox *>(QStringLiteral("exportPictureDpi"))->value(), shownDpi);
    QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("exportPictureKind"))->currentData().toInt(), 0);
}

void TestPictureExport::settingsKeptWhenTheFileChoiceIsCancelled() {
    // A cancelled dialog stores nothing.
    answer_.accept = false;
    // Each value differs from its default (0, true, 16.0, 300), so a field that was not stored
    // shows up in the checks below.
    answer_.values = DialogValues{1, false, 12.5, 600};
    answer_.arm();
    export_->onExportPicture();
    QVERIFY(!QSettings().contains(QStringLiteral("exportPicture/kind")));

    answer_.accept = true;
    // The dialog is accepted and the file choice cancelled. The settings are stored by then, so
    // the user finds them again on the next try.
    runExport(DialogValues{1, false, 12.5, 600}, QString());
    std::unique_ptr<QDialog> d(dialog());
    // A newly built dialog reads the stored settings, which checks storing and reading in one go.
    QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("exportPictureKind"))->currentData().toInt(), 1);
    QVERIFY(!d->findChild<QCheckBox *>(QStringLiteral("exportPictureAsCopy"))->isChecked());
    QCOMPARE(d->findChild<QDoubleSpinBox *>(QStringLiteral("exportPictureWidth"))->value(), 12.5);
    // Stored for an SVG too, though the box was disabled.
    QCOMPARE(d->findChild<QSpinBox *>(QStringLiteral("exportPictureDpi"))->value(), 600);
    // No file was written, so the status line has nothing to report.
    QVERIFY(status_->text().isEmpty());
}

void TestPictureExport::offeredNames_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("untitled, PNG") << QString() << 0 << "section.png";
    QTest::newRow("untitled, SVG") << QString() << 1 << "section.svg";
    QTest::newRow("untitled, EMF") << QString() << 2 << "section.emf";
    // Only ".tvlp" is replaced; ".final" belongs to the name and stays.
    QTest::newRow("only the last suffix dropped") << "/projects/bank_A.final.tvlp" << 0 << "bank_A.final.png";
}

void TestPictureExport::offeredNames() {
    QFETCH(QString, project);
    QFETCH(int, kind);
    QFETCH(QString, name);
    projectFile_ = project;
    // The empty file choice ends the export after the name was offered, so nothing is written and
    // offered_ is all that counts.
    runExport(DialogValues{kind, true, 16.0, 300}, QString());
    QCOMPARE(QFileInfo(offered_).fileName(), name);
}

void TestPictureExport::typedNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "plan"
                               << "plan.png";
    // A suffix the user typed is respected even if it is not the kind's own. The file is still a
    // PNG, as its first bytes show.
    QTest::newRow("another suffix") << "plan.jpg"
                                    << "plan.jpg";
}

void TestPictureExport::typedNames() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    runExport(DialogValues{0, true, 16.0, 300}, dir_.filePath(typed));
    QFile file(dir_.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The eight bytes every PNG file begins with. They prove the format whatever the file is
    // called.
    QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    // Green marks a full success; an export without the results gets #a60 instead, see
    // hiddenResultsAreSaid().
    QCOMPARE(status_->styleSheet(), QStringLiteral("color: #060;"));
    QVERIFY2(status_->text().startsWith(QStringLiteral("Picture exported (")), qPrintable(status_->text()));
    QVERIFY(status_->text().endsWith(QDir::toNativeSeparators(dir_.filePath(written))));
    // The folder is remembered for the next export.
    QCOMPARE(QSettings().value(QStringLiteral("exportPicture/folder")).toString(), QDir(dir_.path()).absolutePath());
}

void TestPictureExport::widthAskedGivesThatWidth() {
    QString sizeText;
    const QString path = dir_.filePath(QStringLiteral("wide.png"));
    QVERIFY(export_->exportPicture(path, PictureExport::Png, 16.0, 300.0, &sizeText, nullptr));
    const QImage picture(path);
    // A PNG stores its resolution in dots per metre: 300 / 0.0254 = 11811.02, rounded to 11811.
    QCOMPARE(picture.dotsPerMeterX(), 11811);
    // 16 cm at 300 dpi is 16 / 2.54 * 300 = 1889.8 pixels. Half a percent allows about 9 pixels
    // either way.
    QVERIFY2(std::abs(picture.width() - 1890.0) / 1890.0 < 0.005, qPrintable(QString::number(picture.width())));
    const QRegularExpressionMatch text =
        QRegularExpression(QStringLiteral("^([0-9.]+) x ([0-9.]+) cm at 300 dpi$")).match(sizeText);
    QVERIFY2(text.hasMatch(), qPrintable(sizeText));
    // The tolerance is 0.08 cm for the picture itself and 0.05 cm for the text, which is rounded
    // to one decimal.
    QVERIFY(std::abs(text.captured(1).toDouble() - 16.0) <= 16.0 * 0.005 + 0.05);

    // At the size of Copy picture the text equals the one Copy picture reports.
    QVERIFY(export_->exportPicture(path, PictureExport::Png, 0.0, 0.0, &sizeText, nullptr));
    // sizeText was overwritten by the export just above, where 0.0 for width and resolution asks
    // for the size of Copy picture. The status text has to quote it exactly.
    export_->onCopyPicture();
    QVERIFY2(status_->text().contains(QStringLiteral("(%1, and as SVG)").arg(sizeText)),
             qPrintable(status_->text() + QStringLiteral(" / ") + sizeText));
}

void TestPictureExport::widthTheSectionCannotReachGetsTheNote() {
    QString sizeText;
    // A width too small for the section is no failure: the picture is written wider and the size
    // text says why.
    QVERIFY(export_->exportPicture(dir_.filePath(QStringLiteral("narrow.png")), PictureExport::Png, 3.0, 300.0,
                                   &sizeText, nullptr));
    QVERIFY2(sizeText.endsWith(QStringLiteral("; the narrowest this section allows, its text keeping its size")),
             qPrintable(sizeText));
    // The width named in the text must be the one reached, clearly above the 3 cm asked: more than
    // 3.06 cm.
    QVERIFY(QRegularExpression(QStringLiteral("^([0-9.]+) x")).match(sizeText).captured(1).toDouble() > 3.0 * 1.02);
}

void TestPictureExport::failedWriteWarnsAndLeavesTheStatus_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason");
    for (int kind : {0, 1, 2}) {
        // The words before the system's reason depend on the writer: PNG and EMF each have their
        // own, SVG has none.
        const QString head = kind == 0   ? QStringLiteral("the file could not be written: ")
                             : kind == 2 ? QStringLiteral("the file could not be created: ")
                                         : QString();
        QTest::addRow("missing folder, kind %d", kind)
            << kind << "missing/picture" << head + QString::fromLocal8Bit(std::strerror(ENOENT));
        // plain.txt is a regular file made by the test, so a path leading through it fails with
        // ENOTDIR rather than ENOENT. strerror gives the expected text in the words of the system
        // that runs the test.
        QTest::addRow("under a regular file, kind %d", kind)
            << kind << "plain.txt/picture" << head + QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QTest::addRow("a folder's name, kind %d", kind) << kind << "folder" << head + QStringLiteral("it is a folder");
    }
}

void TestPictureExport::failedWriteWarnsAndLeavesTheStatus() {
    QFETCH(int, kind);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QFile regular(dir_.filePath(QStringLiteral("plain.txt")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    // The names in the rows have no suffix. The export adds it, so the message and the obstructing
    // folder must carry it too.
    const QString suffix = kind == 0   ? QStringLiteral(".png")
                           : kind == 1 ? QStringLiteral(".svg")
                                       : QStringLiteral(".emf");
    // A folder of exactly the name to be written, for the rows that end in "folder".
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("folder") + suffix));
    status_->setText(QStringLiteral("before"));
    const QString remembered = QDir(dir_.path()).absolutePath();
    // Set beforehand so that the last check can tell a folder left alone from one replaced by the
    // failed export's.
    QSettings().setValue(QStringLiteral("exportPicture/folder"), remembered);
    runExport(DialogValues{kind, true, 16.0, 150}, dir_.filePath(where));
    QVERIFY(answer_.messageShown);
    // The file and the reason are both named.
    QCOMPARE(answer_.messageText, QStringLiteral("The picture could not be exported to %1: %2")
                                      .arg(QDir::toNativeSeparators(dir_.filePath(where) + suffix), reason));
    QCOMPARE(status_->text(), QStringLiteral("before"));
    // isFile() and not exists(), because in the "folder" rows something of that name does exist.
    QVERIFY(!QFileInfo(dir_.filePath(where) + suffix).isFile());
    // The next save dialog opens where the last export went, not in the folder that failed.
    QCOMPARE(QSettings().value(QStringLiteral("exportPicture/folder")).toString(), remembered);
}

void TestPictureExport::fullDeviceKeepsTheOldPicture_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("head");
    QTest::newRow("PNG") << int(PictureExport::Png) << "the file could not be written: ";
    QTest::newRow("SVG") << int(PictureExport::Svg) << "";
    QTest::newRow("EMF") << int(PictureExport::Emf) << "the picture could not be written into the file: ";
}

// Exports once normally, then again to the same path under a file size limit. The second export
// must fail with a message and leave the first file as it was.
void TestPictureExport::fullDeviceKeepsTheOldPicture() {
#ifdef Q_OS_UNIX
    QFETCH(int, kind);
    QFETCH(QString, head);
    QTemporaryDir folder;
    // The row's name serves as suffix, as in "kept.PNG". As the path already has one, none is
    // added and it can be compared with the message as it stands.
    const QString path = folder.filePath(QStringLiteral("kept.") + QString::fromLatin1(QTest::currentDataTag()));
    runExport(DialogValues{kind, false, 8.0, 96}, path);
    QVERIFY2(!answer_.messageShown, qPrintable(answer_.messageText));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // These bytes serve twice: their count sets the limit, and the file must still equal them
    // after the failure.
    const QByteArray old = written.readAll();
    written.close();
    status_->setText(QStringLiteral("before"));

    // The same picture again, on a device that fills up just before its end.
    {
        // The second picture is as long as the first, so a limit 100 bytes short is met near the
        // end of writing. The block lifts the limit before the checks run.
        const test_support::FileSizeLimit limit(rlim_t(old.size() - 100));
        runExport(DialogValues{kind, false, 8.0, 96}, path);
    }
    QVERIFY(answer_.messageShown);
    QCOMPARE(answer_.messageText,
             QStringLiteral("The picture could not be exported to %1: ").arg(QDir::toNativeSeparators(path)) + head +
                 test_support::FileSizeLimit::reason());
    QCOMPARE(status_->text(), QStringLiteral("before"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), old);
    // Hidden files are listed too, so a half-written temporary file left beside the picture would
    // be found. The test has a folder of its own for this reason.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
#else
    QSKIP("The file size limit that stands for a full device is a POSIX one.");
#endif
}

void TestPictureExport::dialogSaysTheResolutionBeforeOk_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("asCopy");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("said");
    // The third column holds what is typed and the last a piece of the note expected. Rows
    // starting with "not" also have the lowered resolution checked.
    QTest::newRow("60 cm at 1200 dpi is lowered") << 0 << false << "60"
                                                  << "1200"
                                                  << "not 1200 dpi";
    QTest::newRow("40 cm EMF at 1200 dpi is lowered") << 2 << false << "40"
                                                      << "1200"
                                                      << "not 1200 dpi";
    QTest::newRow("16 cm at 300 dpi is kept") << 0 << false << "16"
                                              << "300"
                                              << "up to";
    QTest::newRow("the report's size at 1200 dpi is kept") << 0 << true << "16"
                                                           << "1200"
                                                           << "up to";
    // The resolution box is disabled for an SVG, so the 1200 is never typed.
    QTest::newRow("SVG has no resolution") << 1 << false << "60"
                                           << "1200"
                                           << "no resolution";
}

// Typed into the dialog, the width and resolution give a sentence saying what the picture will have.
void TestPictureExport::dialogSaysTheResolutionBeforeOk() {
    QFETCH(int, kind);
    QFETCH(bool, asCopy);
    QFETCH(QString, width);
    QFETCH(QString, dpi);
    QFETCH(QString, said);
    std::unique_ptr<QDialog> d(dialog());
    // Shown because the boxes need a visible window to take the focus and the typed keys.
    d->show();
    auto *kindBox = d->findChild<QComboBox *>(QStringLiteral("exportPictureKind"));
    kindBox->setCurrentIndex(kindBox->findData(kind));
    d->findChild<QCheckBox *>(QStringLiteral("exportPictureAsCopy"))->setChecked(asCopy);
    // The boxes are filled through the keyboard, as a user would, so the note has to follow typed
    // text and not just setValue().
    for (const auto &[name, typed] : {std::pair{"exportPictureWidth", width}, std::pair{"exportPictureDpi", dpi}}) {
        auto *box = d->findChild<QAbstractSpinBox *>(QLatin1String(name));
        // A disabled box is skipped: the width at the size of Copy picture, the resolution for an
        // SVG.
        if (!box->isEnabled())
            continue;
        box->setFocus();
        // Selecting the old number makes the typed one replace it instead of being added to it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        // Tab leaves the box, which ends the editing and makes the text its value.
        QTest::keyClick(box, Qt::Key_Tab);
    }
    const QString note = d->findChild<QLabel *>(QStringLiteral("exportPictureSizeNote"))->text();
    QVERIFY2(note.contains(said), qPrintable(note));
    if (said.startsWith(QLatin1String("not"))) {
        // The "not" rows all ask for a width of their own, so the width column is what the limit
        // depends on.
        const int largest = tarvelo::largestPictureDpi(width.toDouble());
        QVERIFY2(note.contains(QStringLiteral("exported at %1 dpi").arg(largest)), qPrintable(note));
        // The lowered value must lie below the one typed, yet not under 72 dpi, the least the
        // field takes.
        QVERIFY(largest >= 72 && largest < dpi.toInt());
    }
}

// The resolution the dialog promises is one the picture of that width is drawn at, not lowered again.
void TestPictureExport::promisedResolutionIsDrawnWithinTheLimit_data() {
    QTest::addColumn<double>("widthCm");
    // 0 stands for the size of Copy picture, as in exportPicture().
    QTest::newRow("the report's size") << 0.0;
    QTest::newRow("narrowest") << 8.0;
    QTest::newRow("40 cm") << 40.0;
    QTest::newRow("widest") << 60.0;
}

void TestPictureExport::promisedResolutionIsDrawnWithinTheLimit() {
    QFETCH(double, widthCm);
    tarvelo::SectionPicture pictures(canvas_.get());
    // The box of -1 by -1 takes the place of an asked size when the width is 0.
    const QSizeF box = widthCm > 0.0 ? pictures.exportPictureBox(widthCm) : QSizeF(-1.0, -1.0);
    const int drawable = pictures.largestDpi(box);
    // largestPictureDpi() knows just the width, largestDpi() the canvas and its box. The promise
    // may be lower than what can be drawn, never higher.
    QVERIFY2(tarvelo::largestPictureDpi(widthCm) <= drawable,
             qPrintable(QStringLiteral("%1 > %2").arg(tarvelo::largestPictureDpi(widthCm)).arg(drawable)));
    // And the pixel limit itself holds at that resolution: the canvas drawn at it fits.
    const QSize canvasSize = [&] {
        // Drawn for its canvas size alone, which is read right afterwards; the picture itself is
        // dropped.
        pictures.sectionPicture(nullptr, 72.0, box, true);
        return pictures.pictureCanvasSize();
    }();
    // Factor from the canvas's own dots to those at the resolution: with 96 logical dpi, 1200 dpi
    // gives 12.5 in each direction. llround makes the product below a 64-bit one.
    const double scale = drawable / double(canvas_->logicalDpiY());
    QVERIFY(std::llround(canvasSize.width() * scale) * std::llround(canvasSize.height() * scale) <=
            tarvelo::kMaxPicturePixels);
}

void TestPictureExport::svgReadBackHasTheHeadsSize() {
    if (QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        QSKIP("rsvg-convert is not installed (scripts/install-deps.sh installs it)");
    const QString path = dir_.filePath(QStringLiteral("section.svg"));
    QString sizeText;
    QVERIFY(export_->exportPicture(path, PictureExport::Svg, 0.0, 0.0, &sizeText, nullptr));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch head =
        QRegularExpression(QStringLiteral("<svg[^>]*width=\"([0-9.]+)mm\"[^>]*height=\"([0-9.]+)mm\""))
            .match(QString::fromUtf8(file.read(600)));
    QVERIFY(head.hasMatch());
    // The head is in millimetres and the text in centimetres with one decimal, so 160.0 mm must
    // read 16.0.
    QCOMPARE(sizeText, QStringLiteral("%1 x %2 cm, vector")
                           .arg(QString::number(head.captured(1).toDouble() / 10.0, 'f', 1),
                                QString::number(head.captured(2).toDouble() / 10.0, 'f', 1)));

    const QString png = dir_.filePath(QStringLiteral("section-rsvg.png"));
    QProcess rsvg;
    // A resolution of 96 in both directions makes the pixel size predictable from the head, and
    // the white background lets undrawn areas be told from drawn ones.
    rsvg.start(QStringLiteral("rsvg-convert"),
               {QStringLiteral("--dpi-x=96"), QStringLiteral("--dpi-y=96"), QStringLiteral("-b"),
                QStringLiteral("white"), QStringLiteral("-o"), png, path});
    QVERIFY(rsvg.waitForFinished(60000));
    QCOMPARE(rsvg.exitCode(), 0);
    const QImage rendered(png);
    QVERIFY(!rendered.isNull());
    // Its size is the head's millimetres at 96 dpi.
    QVERIFY(std::abs(rendered.width() - head.captured(1).toDouble() / 25.4 * 96.0) <= 1.0);
    QVERIFY(std::abs(rendered.height() - head.captured(2).toDouble() / 25.4 * 96.0) <= 1.0);
    // Not blank: a good share of it is drawn.
    const QImage rgb = rendered.convertToFormat(QImage::Format_RGB32);
    // Counts the pixels that are not pure white. More than one in twenty has to be drawn, which an
    // empty or nearly empty rendering does not reach.
    qint64 drawn = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            drawn += rgb.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(drawn > qint64(rgb.width()) * rgb.height() / 20, qPrintable(QString::number(drawn)));
}

void TestPictureExport::emfExportReportsItsSize() {
    const QString path = dir_.filePath(QStringLiteral("section.emf"));
    QString sizeText;
    QVERIFY(export_->exportPicture(path, PictureExport::Emf, 10.0, 200.0, &sizeText, nullptr));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData()), quint32(1)); // EMR_HEADER
    // The frame's width, in hundredths of a millimetre, is the size text's width.
    const double frameCm = qFromLittleEndian<qint32>(bytes.constData() + 32) / 1000.0;
    // Dividing hundredths of a millimetre by 1000 gives centimetres: 10000 becomes 10.0, written
    // with one decimal as in the size text.
    QVERIFY2(sizeText.startsWith(QString::number(frameCm, 'f', 1) + QStringLiteral(" x ")), qPrintable(sizeText));
    QVERIFY(sizeText.contains(QStringLiteral("at 200 dpi")));
}

void TestPictureExport::copyPutsImageAndSvgOnTheClipboard() {
    export_->onCopyPicture();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasImage());
    // The image comes wrapped in a QVariant. Its pixel size is used below to work out the
    // centimetres the status must name.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QVERIFY(image.width() > 300 && image.height() > 100);
    QVERIFY(data->hasFormat(QStringLiteral("image/svg+xml")));
    // Loading the data into a renderer shows that it is an SVG that can be parsed, not just a
    // format name on the clipboard.
    QSvgRenderer svg(data->data(QStringLiteral("image/svg+xml")));
    QVERIFY(svg.isValid());
    QCOMPARE(status_->styleSheet(), QStringLiteral("color: #060;"));
    // Pixels at 300 dpi turned into centimetres: 1890 / 300 * 2.54 = 16.0.
    QCOMPARE(status_->text(),
             QStringLiteral("Picture copied (%1 x %2 cm at 300 dpi, and as SVG); paste it into Word, Excel or "
                            "PowerPoint.")
                 .arg(QString::number(image.width() / 300.0 * 2.54, 'f', 1),
                      QString::number(image.height() / 300.0 * 2.54, 'f', 1)));
}

void TestPictureExport::hiddenResultsAreSaid() {
    // The picture is still copied or exported, but the status turns from green to #a60 and says
    // that the results are missing, in place of the size.
    canvas_->setResultsHidden(true);
    export_->onCopyPicture();
    QCOMPARE(status_->styleSheet(), QStringLiteral("color: #a60;"));
    QCOMPARE(status_->text(), QStringLiteral("Copied without results: they are hidden on the section."));

    runExport(DialogValues{0, true, 16.0, 100}, dir_.filePath(QStringLiteral("hidden")));
    QCOMPARE(status_->styleSheet(), QStringLiteral("color: #a60;"));
    // "hidden" was typed without a suffix, so the path reported ends in ".png".
    QCOMPARE(status_->text(), QStringLiteral("Exported without results: they are hidden on the section. ") +
                                  QDir::toNativeSeparators(dir_.filePath(QStringLiteral("hidden.png"))));
}

void TestPictureExport::narrowestWidthOfTheDialogIsLegible() {
    // Asked for 3 cm, the dialog's width box holds its narrowest width.
    const QString path = dir_.filePath(QStringLiteral("narrowest.png"));
    runExport(DialogValues{0, false, 3.0, 150}, path);
    QVERIFY2(status_->text().startsWith(QStringLiteral("Picture exported (")), qPrintable(status_->text()));
    // The dialog stored the width its box really held, so the narrowest width is read from the
    // settings instead of being written into the test.
    const double narrowest = QSettings().value(QStringLiteral("exportPicture/widthCm")).toDouble();
    QVERIFY(narrowest > 3.0);
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    // The picture's width, from pixels at 150 dpi to centimetres, may differ from the one asked by
    // 2 percent.
    QVERIFY(std::abs(picture.width() / 150.0 * 2.54 - narrowest) <= 0.02 * narrowest);

    // Describes the picture drawn by the export above, so it is read only after runExport().
    const SlopeCanvas::PaintedLayout &layout = export_->lastPictureLayout();
    const QRectF canvas(QPointF(0.0, 0.0), QSizeF(export_->lastPictureCanvasSize()));
    double widestLabel = 0.0;
    // Starting from reversed extremes, the first tick sets both ends. With no tick at all the
    // difference stays hugely negative and the width check fails.
    double axisLeft = 1e300, axisRight = -1e300;
    bool titled = false;
    for (const SlopeCanvas::DrawnLabel &label : layout.drawnLabels) {
        if (label.kind == QLatin1String("x title")) {
            titled = true;
            QVERIFY2(canvas.contains(label.box), "the x axis title is cut");
        }
        if (label.kind == QLatin1String("x tick")) {
            // The centre of a tick label is used because the tick lies there; the outermost two
            // give the drawn width of the axis.
            axisLeft = std::min(axisLeft, label.box.center().x());
            axisRight = std::max(axisRight, label.box.center().x());
        } else if (!label.kind.endsWith(QLatin1String("title"))) {
            // Titles and x ticks are left out: what counts are the labels that stand on or beside
            // the section.
            widestLabel = std::max(widestLabel, label.box.width());
        }
    }
    QVERIFY(titled);
    // Labels keep their size in points: the section is drawn at least as wide as the widest of
    // them, so they are written on it rather than over all of it.
    QVERIFY2(axisRight - axisLeft >= widestLabel,
             qPrintable(QStringLiteral("section %1 px, label %2 px").arg(axisRight - axisLeft).arg(widestLabel)));
    const std::vector<SlopeCanvas::DrawnLabel> &labels = layout.drawnLabels;
    // Compares each pair of labels once, with j starting behind i. Boxes that merely touch do not
    // intersect for QRectF, so only a real overlap fails.
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            // The F.S. label is written in pieces that touch.
            if (labels[i].kind == QLatin1String("fs") && labels[j].kind == QLatin1String("fs"))
                continue;
            QVERIFY2(!labels[i].box.intersects(labels[j].box),
                     qPrintable(labels[i].text + QStringLiteral(" / ") + labels[j].text));
        }
}

// Supplies main() with the QApplication that the widgets, the modal dialogs and the clipboard
// need.
QTEST_MAIN(TestPictureExport)
#include "tst_pictureexport.moc"
