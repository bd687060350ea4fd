// Import-note grouping and the grouped "Import notes" window.
#include "import/ImportNotes.h"
#include "import/ImportNotesWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextDocumentFragment>

using tarvelo::groupImportNotes;
using tarvelo::ImportNoteGroup;

// Checks that import notes with the same wording fold into one group, and that a window lists
// those groups one per row. The helpers are tested first on their own: a note yields a subject and
// a key, a key yields a title and an effect, and a list of ids shrinks to a short text.
// groupImportNotes is then tested as a whole, and last come real windows, driven through their
// child widgets. The tests share no fixture data, but they do share the application's top-level
// widgets, which cleanup() deletes between them.
class TestImportNotes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its table by name: subjects_data() runs first and subjects() then
    // runs once per row. Renaming one without the other breaks the pair.
    void subjects_data();
    void subjects();
    void titles_data();
    void titles();
    void compactIds_data();
    void compactIds();
    void analyses_data();
    void analyses();
    void groupsFoldRepeatedNotesInTheOrderOfTheirFirst();
    void madeTitlesShowTheNumbersTheirNotesShare_data();
    void madeTitlesShowTheNumbersTheirNotesShare();
    void windowShowsOneRowPerGroup();
    void windowWithoutNotesShowsItsPlaceholder();
    void copyAllCopiesTheNotesAsPassed();
    void everyCallOpensANewWindow();
    void cleanup();
};

// Runs after every test function and every data row, also when a check failed and returned early.
// The windows are opened without a parent, so nothing else would delete those still open, and they
// would be counted by everyCallOpensANewWindow().
void TestImportNotes::cleanup() {
    for (QWidget *top : QApplication::topLevelWidgets())
        delete top;
}

// The key is what makes two notes alike: the subject's id becomes N and every other free-standing
// number becomes #. A decimal such as 3.5 turns into a single #, not two.
void TestImportNotes::subjects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("key");
    QTest::newRow("region") << "region 12 lies above 3.5 m"
                            << "region"
                            << "12"
                            << "region N lies above # m";
    QTest::newRow("surcharge line") << "surcharge line 2 lies at or below the ground"
                                    << "surcharge line"
                                    << "2"
                                    << "surcharge line N lies at or below the ground";
    // A quoted name is the id as a whole, so the 2 in "Clay 2" goes with it and leaves no #
    // behind. The quotes themselves stay in the key.
    QTest::newRow("material") << "material \"Clay 2\" is Bedrock"
                              << "material"
                              << "Clay 2"
                              << "material \"N\" is Bedrock";
    // Matching is case-sensitive. Without a subject the 3 is an ordinary number, so it becomes #
    // rather than N, and kind and id are empty.
    QTest::newRow("capital R is no subject")
        << "Region 3 has 4 corners" << QString() << QString() << "Region # has # corners";
    // Digits that run into a letter are neither an id nor a number, so 12a stays in the key as
    // written.
    QTest::newRow("no word boundary") << "region 12a is odd" << QString() << QString() << "region 12a is odd";
    QTest::newRow("numbers only") << "the file has 3 piezometric lines" << QString() << QString()
                                  << "the file has # piezometric lines";
}

void TestImportNotes::subjects() {
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QString, id);
    QFETCH(QString, key);
    const tarvelo::detail::NoteSubject subject = tarvelo::detail::subjectOf(text);
    QCOMPARE(subject.kind, kind);
    QCOMPARE(subject.id, id);
    QCOMPARE(subject.key, key);
}

// Some keys have a fixed title and effect. The others get a title made from the key itself, with
// its first letter in upper case, and the effect "check".
void TestImportNotes::titles_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("effect");
    QTest::newRow("first row") << "region N has no material in this analysis"
                               << "Region with no material: No soil (excluded)"
                               << "none";
    QTest::newRow("counted row") << "the file has # piezometric lines"
                                 << "Only the first piezometric line is imported"
                                 << "may differ";
    QTest::newRow("material row") << "material \"N\" uses the Hoek model"
                                  << "Material model not supported"
                                  << "may differ";
    QTest::newRow("what was not read has no effect")
        << "Not read, as they do not bear on a limit-equilibrium factor of safety here: <MeshDefaultEdgeLength>; "
           "region <Mesh>"
        << "Not read: no bearing on a limit-equilibrium F.S."
        << "none";
    // The made title ends before the semicolon, so the explanation after it is dropped. The commas
    // inside the brackets do not cut.
    QTest::newRow("cut at a separator") << "line # ends at (#, #) on no other line; nothing was guessed"
                                        << "Line # ends at (#, #) on no other line"
                                        << "check";
    // Cutting at a separator in first place would leave an empty title, so the whole key is kept.
    QTest::newRow("separator first cuts nothing") << ":odd"
                                                  << ":odd"
                                                  << "check";
    // Sixty characters is the longest title left whole. At 61 the title keeps 57 characters and
    // adds three dots, which makes 60 again: one B, 56 times b, then the dots.
    const QString sixty = QStringLiteral("a").repeated(60);
    QTest::newRow("sixty stays") << sixty << QStringLiteral("A") + QStringLiteral("a").repeated(59) << "check";
    QTest::newRow("sixty-one is cut") << QStringLiteral("b").repeated(61)
                                      << QStringLiteral("B") + QStringLiteral("b").repeated(56) + "..."
                                      << "check";
}

void TestImportNotes::titles() {
    QFETCH(QString, key);
    QFETCH(QString, what);
    QFETCH(QString, effect);
    const auto [title, likely] = tarvelo::detail::nameAndEffect(key);
    QCOMPARE(title, what);
    QCOMPARE(likely, effect);
}

void TestImportNotes::compactIds_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("compact");
    // Numbers are sorted by value, and only three or more in a row become a range: 3, 4, 5 give
    // 3-5, while 12 and 13 stay separate.
    QTest::newRow("runs") << QStringList{"9", "3", "4", "5", "12", "13"} << "3-5, 9, 12, 13";
    QTest::newRow("two") << QStringList{"1", "2"} << "1, 2";
    QTest::newRow("three") << QStringList{"1", "2", "3"} << "1-3";
    QTest::newRow("repeated") << QStringList{"2", "2"} << "2";
    // Names follow the numbers in sorted order, and a repeated name appears once.
    QTest::newRow("names after numbers") << QStringList{"Clay", "4", "Sand", "Clay"} << "4, Clay, Sand";
    QTest::newRow("beyond 32 bits is a name") << QStringList{"99999999999", "1"} << "1, 99999999999";
    // 2147483647 is the largest 32-bit signed int, so a search for runs that adds one to the last
    // number would overflow here.
    QTest::newRow("largest int") << QStringList{"2147483647", "2147483646"} << "2147483646, 2147483647";
}

void TestImportNotes::compactIds() {
    QFETCH(QStringList, ids);
    QFETCH(QString, compact);
    QCOMPARE(tarvelo::detail::compactIds(std::vector<QString>(ids.begin(), ids.end())), compact);
}

// A note belongs to an analysis when it starts with that analysis's full name and a colon. The
// prefix takes no part in the grouping, which is why each row here ends in one group.
void TestImportNotes::analyses_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("analyses");
    const QStringList two{"A1 Short term", "A2 Long term"};
    QTest::newRow("no names") << QStringList() << QStringList{"the slip limits carry a Y"} << "(the file)";
    QTest::newRow("in both") << two
                             << QStringList{"A1 Short term: the slip limits carry a Y",
                                            "A2 Long term: the slip limits carry a Y"}
                             << "all";
    QTest::newRow("second only") << two << QStringList{"A2 Long term: the slip limits carry a Y"} << "A2";
    // With a single analysis, "all" would say less than its name, so the name is shown even though
    // every analysis has the note.
    QTest::newRow("one analysis never all")
        << QStringList{"A1 Short term"} << QStringList{"A1 Short term: the slip limits carry a Y"} << "A1";
    // The notes come in the opposite order to the names, and the result is still "all".
    QTest::newRow("long word listed whole")
        << QStringList{"Analysis 1", "ST12 x"}
        << QStringList{"ST12 x: the slip limits carry a Y", "Analysis 1: the slip limits carry a Y"} << "all";
    // "A2 Long term" is shortened to its first word, but "Analysis" alone would not tell Analysis
    // 1 from Analysis 2, so this name is shown whole.
    QTest::newRow("named whole") << QStringList{"Analysis 1", "Other"}
                                 << QStringList{"Analysis 1: the slip limits carry a Y"} << "Analysis 1";
    // A3 is not among the names passed, so its prefix counts as plain note text and the group
    // falls to the file.
    QTest::newRow("unlisted prefix keeps its text")
        << two << QStringList{"A3 Other: the slip limits carry a Y"} << "(the file)";
}

void TestImportNotes::analyses() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, notes);
    QFETCH(QString, analyses);
    const std::vector<ImportNoteGroup> groups = groupImportNotes(notes, names);
    // QCOMPARE returns from the test on a mismatch, so groups[0] is read only when there is
    // exactly one group.
    QCOMPARE(groups.size(), std::size_t(1));
    QCOMPARE(groups[0].analyses, analyses);
    // The stored notes keep their analysis prefix and the order in which they were passed.
    QCOMPARE(groups[0].notes, notes);
}

void TestImportNotes::groupsFoldRepeatedNotesInTheOrderOfTheirFirst() {
    const QStringList notes{
        "region 3 has no material in this analysis: it is excluded", "the file has 3 piezometric lines",
        "region 5 has no material in this analysis: it is excluded",
        "region 4 has no material in this analysis: it is excluded", "the file has 4 piezometric lines"};
    const std::vector<ImportNoteGroup> groups = groupImportNotes(notes, {});
    QCOMPARE(groups.size(), std::size_t(2));
    QCOMPARE(groups[0].what, QStringLiteral("Region with no material: No soil (excluded)"));
    // The ids arrive as 3, 5, 4 and are sorted for display, while the notes of the group stay in
    // the order of arrival.
    QCOMPARE(groups[0].where, QStringLiteral("region 3-5"));
    QCOMPARE(groups[0].effect, QStringLiteral("none"));
    QCOMPARE(groups[0].notes, (QStringList{notes[0], notes[2], notes[3]}));
    // A note without a subject has nothing to point at, so where is empty.
    QCOMPARE(groups[1].where, QString());
    QCOMPARE(groups[1].notes, (QStringList{notes[1], notes[4]}));
    QVERIFY(groupImportNotes({}, {"A1"}).empty());
}

// A # in a made title is replaced by the real number when all notes of the group have the same one
// at that place; otherwise it stays.
void TestImportNotes::madeTitlesShowTheNumbersTheirNotesShare_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("what");
    QTest::newRow("one note") << QStringList() << QStringList{"SLOPE/W 2 wrote it"} << "SLOPE/W 2 wrote it";
    QTest::newRow("the same number in every note")
        << QStringList{"A1", "A2"} << QStringList{"A1: SLOPE/W 2 wrote it", "A2: SLOPE/W 2 wrote it"}
        << "SLOPE/W 2 wrote it";
    // 2012 is in both notes and comes back, whereas 3 and 4 differ and leave the #.
    QTest::newRow("only the number that differs")
        << QStringList()
        << QStringList{"GeoStudio 2012 keeps 3 grids; one is used", "GeoStudio 2012 keeps 4 grids; one is used"}
        << "GeoStudio 2012 keeps # grids";
    QTest::newRow("decimals") << QStringList() << QStringList{"units 1.5", "units 1.5"} << "Units 1.5";
    QTest::newRow("the object stays a placeholder")
        << QStringList() << QStringList{"region 4 lies 2.5 m above", "region 7 lies 2.5 m above"}
        << "Region N lies 2.5 m above";
    // The 2 belongs to the quoted name and must not be counted, or the title would read 2 m
    // instead of 3 m.
    QTest::newRow("a number inside a material name is no number of the title")
        << QStringList() << QStringList{"material \"Clay 2\" is wet at 3 m"} << "Material \"N\" is wet at 3 m";
    // Both notes have the key "point # is #". A # written in a note has to hold its place: if it
    // were skipped, each note would offer just one number, 5, and the title would claim a match
    // that is not there.
    QTest::newRow("a written # against a number")
        << QStringList() << QStringList{"point # is 5", "point 5 is #"} << "Point # is #";
    QTest::newRow("a table row keeps its title") << QStringList() << QStringList{"the file has 3 piezometric lines"}
                                                 << "Only the first piezometric line is imported";
}

void TestImportNotes::madeTitlesShowTheNumbersTheirNotesShare() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, notes);
    QFETCH(QString, what);
    const std::vector<ImportNoteGroup> groups = groupImportNotes(notes, names);
    QCOMPARE(groups.size(), std::size_t(1));
    QCOMPARE(groups[0].what, what);
    QCOMPARE(groups[0].notes, notes);
}

void TestImportNotes::windowShowsOneRowPerGroup() {
    // The third region note comes after a units note, so the groups are notes 0, 1, 3 and notes 2,
    // 4. The tags check that note text is never taken for markup.
    const QStringList notes{"region 1 has no material: <b>No soil</b>", "region 2 has no material: <b>No soil</b>",
                            "units 1", "region 7 has no material: <b>No soil</b>", "units 2"};
    auto *window = tarvelo::ImportNotesWindow::open("Heading <i>as typed</i>.", notes, {}, nullptr);
    QCOMPARE(window->objectName(), QStringLiteral("importNotesWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Import notes"));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    auto *header = window->findChild<QLabel *>(QStringLiteral("importNotesHeader"));
    // A label left on automatic format could render the tags in the heading instead of showing
    // them.
    QCOMPARE(header->textFormat(), Qt::PlainText);
    QCOMPARE(header->text(), QStringLiteral("Heading <i>as typed</i>.\n5 note(s) in 2 group(s). Select a row to "
                                            "read its notes in full."));
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("importNotesTable"));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Effect on F.S."));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("region 1, 2, 7"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("(the file)"));
    // The first row is current as soon as the window opens, so the full-text view already holds
    // its notes.
    QCOMPARE(table->currentRow(), 0);
    auto *full = window->findChild<QPlainTextEdit *>(QStringLiteral("importNotesFull"));
    QCOMPARE(full->toPlainText(), notes[0] + "\n" + notes[1] + "\n" + notes[3]);
    for (int row = 0; row < 2; ++row) {
        // Changing the current row refills the full-text view, which the tool tips of that row are
        // then compared with.
        table->setCurrentCell(row, 2);
        for (int column = 0; column < 4; ++column) {
            // The tool tip is markup; what it shows is the notes view's text, the file's "<b>" included.
            const QString shown = QTextDocumentFragment::fromHtml(table->item(row, column)->toolTip()).toPlainText();
            QCOMPARE(shown, full->toPlainText());
        }
    }
    // The loop ended on the second row, so its notes are on show.
    QCOMPARE(full->toPlainText(), QStringLiteral("units 1\nunits 2"));
    auto *close = window->findChild<QPushButton *>(QStringLiteral("importNotesClose"));
    QVERIFY(close->isDefault());
    // A push button in a dialog is autoDefault unless told otherwise, and would then take the
    // Enter key from Close whenever it has the focus.
    QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("importNotesCopy"))->autoDefault());
    // A QPointer turns null when its object is deleted, which a raw pointer cannot show.
    QPointer<QWidget> alive(window);
    close->click();
    // Deleting on close is only posted as an event, and the test does not return to the event
    // loop, so the deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
}

// With no groups there is no row to select, so the full-text view stays empty and its placeholder
// shows.
void TestImportNotes::windowWithoutNotesShowsItsPlaceholder() {
    auto *window = tarvelo::ImportNotesWindow::open("Nothing lost.", {}, {}, nullptr);
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("importNotesTable"));
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(table->selectedItems().isEmpty());
    auto *full = window->findChild<QPlainTextEdit *>(QStringLiteral("importNotesFull"));
    QVERIFY(full->toPlainText().isEmpty());
    QCOMPARE(full->placeholderText(), QStringLiteral("The selected row's notes, word for word."));
}

void TestImportNotes::copyAllCopiesTheNotesAsPassed() {
    // The first two notes fold into one group, yet the copy must hold all three lines, prefixes
    // included, in the order passed.
    const QStringList notes{"A1: region 3 has no material", "A2: region 3 has no material", "plain"};
    auto *window = tarvelo::ImportNotesWindow::open("H", notes, {"A1", "A2"}, nullptr);
    window->findChild<QPushButton *>(QStringLiteral("importNotesCopy"))->click();
    QCOMPARE(QApplication::clipboard()->text(), notes.join('\n'));
}

void TestImportNotes::everyCallOpensANewWindow() {
    tarvelo::ImportNotesWindow::open("One", {"a"}, {}, nullptr);
    tarvelo::ImportNotesWindow::open("Two", {"b"}, {}, nullptr);
    int open = 0;
    // Counts by object name, since other top-level widgets may exist, and each match adds one to
    // the sum.
    for (QWidget *top : QApplication::topLevelWidgets())
        open += top->objectName() == QLatin1String("importNotesWindow") && top->isVisible();
    QCOMPARE(open, 2);
}

// Creates the QApplication that the widgets and the clipboard need, then runs the slots. The moc
// include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestImportNotes)
#include "tst_importnotes.moc"
