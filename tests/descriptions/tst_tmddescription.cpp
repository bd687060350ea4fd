// The first step of New from AI description and the review's soil edits: Read lists every issue on
// its own line, Open fills the text and the file name and Paste forgets it, files that cannot or
// must not be read are named, and changed soils reach the description's materials and renaming.
#include "../widgets/TestSettings.h"

#include "descriptions/TmdDescriptionDialog.h"
#include "descriptions/TmdSoilEdits.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using tarvelo::TmdDescriptionDialog;
using tarvelo::TmdIssue;
using tarvelo::TmdSoilRow;

// Drives the description dialog and the soil edits directly, without a modal loop. Each dialog
// test builds its own dialog, calls read, openPath or paste itself, and then looks at the dialog's
// accessors and at child widgets found by object name, so those names must stay in step with the
// dialog. The text box, the error label and the opened file name are the state these calls share,
// which makes the order of calls inside a test part of what it proves. The soil edit test needs no
// dialog and compares plain rows before and after.
class TstTmdDescription : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so no dialog is built when the private
    // settings could not be set up.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void readWithAnEmptyTextStaysOpenWithTheIssue() {
        TmdDescriptionDialog dialog(nullptr, QString());
        dialog.show();
        // -1 is neither Rejected (0) nor Accepted (1), so finding it again after read() shows that
        // the dialog was not closed either way. The starting result of 0 could not be told from a
        // rejection.
        dialog.setResult(-1);
        dialog.read();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), -1);
        QVERIFY(!dialog.readResult().issues.empty());
        auto *errors = dialog.findChild<QLabel *>(QStringLiteral("tmdErrors"));
        // QLabel guesses the format by default, and issue text that holds markup would then be
        // rendered instead of shown as written.
        QCOMPARE(errors->textFormat(), Qt::PlainText);
        QVERIFY(errors->text().startsWith(QStringLiteral("This description cannot be used:\n")));
        QVERIFY(errors->text().contains(QStringLiteral("not JSON: ")));
        QVERIFY(errors->isVisible());
    }

    void issueLines() {
        // An empty path gives the message alone, without a leading colon.
        QCOMPARE(TmdDescriptionDialog::issueLines({{"", "not JSON: x"}}), QStringLiteral("not JSON: x"));
        // Markup passes through unchanged, but the line break in the second message comes out as a
        // backslash and an n. That keeps one issue to one line, which the counting by split below
        // relies on.
        QCOMPARE(TmdDescriptionDialog::issueLines({{"cases[2].water", "<b>w</b>"}, {"title", "a\nb"}}),
                 QStringLiteral("cases[2].water: <b>w</b>\ntitle: a\\nb"));
        std::vector<TmdIssue> many;
        // 103 issues are three over the hundred that are shown: indexes 0 to 99 get a line each,
        // and the 101st line counts the other 103 - 100 = 3.
        for (int i = 0; i < 103; ++i)
            many.push_back({"materials[" + std::to_string(i) + "]", "bad"});
        const QStringList lines = TmdDescriptionDialog::issueLines(many).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 101);
        QCOMPARE(lines[99], QStringLiteral("materials[99]: bad"));
        QCOMPARE(lines[100], QStringLiteral("\u2026 and 3 more."));
        // Exactly a hundred issues make a hundred lines with 99 breaks between them, so the
        // closing count appears only above that number.
        QCOMPARE(TmdDescriptionDialog::issueLines(std::vector<TmdIssue>(100, {"", "x"})).count(QLatin1Char('\n')), 99);
    }

    // A hundred issues scroll inside the dialog: it must not grow past the screen and push Read and
    // Cancel out of reach.
    void manyIssuesKeepTheButtonsInReach() {
        TmdDescriptionDialog dialog(nullptr, QString());
        dialog.show();
        // The height kept next is the yardstick for the rest of the test, so it is taken only once
        // the window is on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int height = dialog.height();
        // No empty box stands where the issues will be.
        QVERIFY(dialog.findChild<QScrollArea *>(QStringLiteral("tmdErrorsArea"))->isHidden());
        std::string materials;
        // The comma is left out before the first entry only, which keeps the list valid JSON. The
        // phi of 95 in each entry is out of range, and members left out of the description, such
        // as its cases, bring further issues.
        for (int i = 0; i < 100; ++i)
            materials += std::string(i ? "," : "") + "{\"name\":\"M" + std::to_string(i) +
                         "\",\"unit_weight\":18,\"c\":0,\"phi\":95}";
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("tmdText"))
            ->setPlainText(QString::fromStdString(
                "{\"format\":\"tarvelo-model-description\",\"schema_version\":\"0.1\",\"materials\":[" + materials +
                "]}"));
        dialog.read();
        // More than a hundred issues are needed for the closing count line that is checked further
        // down.
        QVERIFY(dialog.readResult().issues.size() > 100);
        // Lets the event loop carry out the pending layout. Without the wait the height could be
        // compared before the new text had any effect on the window.
        QTest::qWait(50);
        QCOMPARE(dialog.height(), height);
        // The minimum is checked as well as the present height, because a layout whose minimum has
        // grown would enlarge the window later.
        QVERIFY(dialog.minimumSizeHint().height() <= height);
        const auto *readButton = dialog.findChild<QPushButton *>(QStringLiteral("tmdRead"));
        QVERIFY(readButton->isVisible());
        QVERIFY(readButton->geometry().bottom() < dialog.height());
        const auto *errors = dialog.findChild<QLabel *>(QStringLiteral("tmdErrors"));
        QVERIFY(errors->text().endsWith(QStringLiteral(" more.")));
        QVERIFY(errors->isVisible());
        // The first lines show without scrolling.
        QVERIFY(dialog.findChild<QScrollArea *>(QStringLiteral("tmdErrorsArea"))->height() >=
                6 * errors->fontMetrics().lineSpacing());
        // New text must also take away the issues of the old one, and with nothing left to show
        // the area hides again.
        QApplication::clipboard()->setText(QStringLiteral("{}"));
        dialog.paste();
        QVERIFY(dialog.findChild<QScrollArea *>(QStringLiteral("tmdErrorsArea"))->isHidden());
    }

    void openFillsTheTextAndPasteForgetsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bank.tmd.json"));
        {
            // The inner scope closes the file, so its bytes are on disk before openPath reads
            // them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The bytes c3 bc are one letter in UTF-8. The literal is split after them because a
            // hex escape takes in all hex digits that follow, and the c of "cke" is one.
            file.write("{\"title\": \"Br\xc3\xbc"
                       "cke\"}");
        }
        TmdDescriptionDialog dialog(nullptr, QString());
        auto *text = dialog.findChild<QPlainTextEdit *>(QStringLiteral("tmdText"));
        auto *errors = dialog.findChild<QLabel *>(QStringLiteral("tmdErrors"));
        // A leftover message gives the later emptiness check its meaning: the successful open has
        // to clear the label.
        errors->setText(QStringLiteral("old"));
        dialog.openPath(path);
        QCOMPARE(text->toPlainText(), QStringLiteral("{\"title\": \"Br\u00fccke\"}"));
        QCOMPARE(dialog.openedFileName(), QStringLiteral("bank.tmd.json"));
        QVERIFY(errors->text().isEmpty());

        const QString missing = dir.filePath(QStringLiteral("gone.tmd.json"));
        // A failed open only reports the path. The text from the earlier file must survive it, as
        // the comparison with the old title shows.
        dialog.openPath(missing);
        QCOMPARE(errors->text(), QStringLiteral("Could not open %1.").arg(QDir::toNativeSeparators(missing)));
        QCOMPARE(text->toPlainText(), QStringLiteral("{\"title\": \"Br\u00fccke\"}"));

        // Pasted text does not come from the opened file, so the file name goes, and so does the
        // error left by the failed open just before.
        QApplication::clipboard()->setText(QStringLiteral("{}"));
        dialog.paste();
        QCOMPARE(text->toPlainText(), QStringLiteral("{}"));
        QVERIFY(dialog.openedFileName().isEmpty());
        QVERIFY(errors->text().isEmpty());
    }

    void aFileOverTheCapIsNotLoaded() {
        QTemporaryDir dir;
        // The two files differ by one byte and pin the limit from both sides: kTmdMaxTextBytes
        // itself is accepted, one more is refused.
        const QString atCap = dir.filePath(QStringLiteral("at.json"));
        const QString over = dir.filePath(QStringLiteral("over.json"));
        for (const auto &[path, size] :
             {std::pair{atCap, tarvelo::kTmdMaxTextBytes}, std::pair{over, tarvelo::kTmdMaxTextBytes + 1}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A space is one byte on disk and one character in the box, so the text size can be
            // compared with the byte limit below.
            file.write(QByteArray(qsizetype(size), ' '));
        }
        TmdDescriptionDialog dialog(nullptr, QString());
        auto *text = dialog.findChild<QPlainTextEdit *>(QStringLiteral("tmdText"));
        // The oversized file goes first, while the box and the name are still empty, so the checks
        // show that it left nothing behind.
        dialog.openPath(over);
        QVERIFY(text->toPlainText().isEmpty());
        QVERIFY(dialog.openedFileName().isEmpty());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("tmdErrors"))
                    ->text()
                    .startsWith(QStringLiteral("Could not open")));
        dialog.openPath(atCap);
        QCOMPARE(text->toPlainText().size(), qsizetype(tarvelo::kTmdMaxTextBytes));
        QCOMPARE(dialog.openedFileName(), QStringLiteral("at.json"));
    }

    // A file a crash left as zeros is refused at opening, naming the damage, and not put in the box.
    void aFileOfZerosIsNotLoaded() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zeros.tmd.json"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text before the zeros is nine bytes long, so the zeros start at byte 10, counted
            // from one, and run for 990 bytes. Both numbers return in the expected message.
            file.write(QByteArray("{\"format\"") + QByteArray(990, '\0'));
        }
        TmdDescriptionDialog dialog(nullptr, QString());
        auto *text = dialog.findChild<QPlainTextEdit *>(QStringLiteral("tmdText"));
        dialog.openPath(path);
        QVERIFY(text->toPlainText().isEmpty());
        QVERIFY(dialog.openedFileName().isEmpty());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("tmdErrors"))->text(),
                 QStringLiteral("Could not open %1: the file is damaged: its last 990 bytes, from byte 10 on, are zero "
                                "bytes where its text should be, as a crash or a full disk leaves a file that was "
                                "being written.")
                     .arg(QDir::toNativeSeparators(path)));
    }

    void soilEdits() {
        tarvelo::TmdDescription description;
        // Two materials share a name on purpose, to show which of them an edit reaches. Fill and
        // Sand have rows below but no material here.
        description.materials = {{"Clay", 18.0, 5.0, 25.0}, {"Clay", 1.0, 1.0, 1.0}};
        const std::vector<TmdSoilRow> described{{QStringLiteral("Clay"), QStringLiteral("Clay"), 18.0, 5.0, 25.0},
                                                {QStringLiteral("Fill"), QStringLiteral("Fill"), 20.0, 0.0, 30.0},
                                                {QStringLiteral("Sand"), QStringLiteral("Sand"), 19.0, 0.0, 33.0}};

        // Unchanged rows leave the description and give no renaming.
        auto same = tarvelo::tmdSoilEdits(description, described, described);
        QCOMPARE(same.description.materials.size(), size_t(2));
        QCOMPARE(same.description.materials[0].unit_weight, 18.0);
        QVERIFY(same.renaming.isEmpty());

        std::vector<TmdSoilRow> edited = described;
        edited[0].c = 7.5;                            // the first "Clay" takes all three
        edited[1].phi = 31.0;                         // a placeholder soil joins the materials
        edited[1].name = QStringLiteral("Rock fill"); // and is renamed
        // NaN must be carried over like any other changed value, so Sand joins the materials
        // although its unit weight is no usable number.
        edited[2].unitWeight = std::numeric_limits<double>::quiet_NaN();
        edited.push_back({QStringLiteral("Extra"), QStringLiteral("Other"), 1.0, 1.0, 1.0}); // no described row
        const auto result = tarvelo::tmdSoilEdits(description, described, edited);
        const auto &m = result.description.materials;
        // Four is the two Clay entries plus Fill and Sand; the Extra row adds nothing.
        QCOMPARE(m.size(), size_t(4));
        QCOMPARE(m[0].c, 7.5);
        QCOMPARE(m[0].unit_weight, 18.0);
        QCOMPARE(m[1].c, 1.0); // the second "Clay" is not the first
        // The material is added under its old name. The new one travels only in the renaming, as
        // the pair Fill to Rock fill.
        QCOMPARE(m[2].name, std::string("Fill"));
        QCOMPARE(m[2].phi, 31.0);
        QCOMPARE(m[2].unit_weight, 20.0);
        QCOMPARE(m[3].name, std::string("Sand"));
        QVERIFY(std::isnan(m[3].unit_weight));
        QCOMPARE(result.renaming.size(), 1);
        QCOMPARE(result.renaming.value(QStringLiteral("Fill")), QStringLiteral("Rock fill"));
    }

private:
    // A member of the test object, so it exists before the first test function runs and until
    // after the last.
    PrivateSettings settings_;
};

// Creates a full QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TstTmdDescription)
#include "tst_tmddescription.moc"
