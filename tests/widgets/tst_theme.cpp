/*
 * Checks the table of colour tokens and its two uses: replacing tokens in a style sheet and
 * looking up one colour by name. The table is a list of pairs, a name starting with "@" and its
 * colour. Replacement works on bare text, so the names that begin with another name are the
 * delicate part.
 */
#include "widgets/Theme.h"

#include <QSet>
#include <QtTest>

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableHasUniqueNamesAndValidColours();
    void applyTokens_data();
    void applyTokens();
    void color_data();
    void color();
};

void TestTheme::tableHasUniqueNamesAndValidColours() {
    const auto &tokens = tarvelo::theme::tokens();
    // A token added or removed changes this number and the one below.
    QCOMPARE(tokens.size(), 25);
    QSet<QString> names;
    for (const auto &[name, colour] : tokens) {
        QVERIFY2(name.startsWith(QLatin1Char('@')), qPrintable(name));
        QVERIFY2(QColor::fromString(colour).isValid(), qPrintable(colour));
        // Seven characters means "#RRGGBB"; colour words and forms with alpha are mostly of other
        // lengths.
        QCOMPARE(colour.size(), 7);
        names.insert(name);
    }
    // The set drops duplicates, so a repeated name would leave fewer than 25.
    QCOMPARE(names.size(), 25);
    QCOMPARE(tokens.first().first, QStringLiteral("@surfaceAlt"));
    QCOMPARE(tokens.last().first, QStringLiteral("@railSelectedText"));
}

void TestTheme::applyTokens_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("expected");
    // If @text were replaced first, @textSecondary would become "#1F1F1DSecondary".
    QTest::newRow("long name before its prefix")
        << "a { color: @textSecondary; } b { color: @text; } c { color: @textMuted; }"
        << "a { color: #5F5E5A; } b { color: #1F1F1D; } c { color: #888780; }";
    QTest::newRow("prefix family of @run") << "@runDisabled @runPressed @runHover @run"
                                           << "#A9CCB1 #0F4A1E #156128 #1C7A34";
    QTest::newRow("rail selected text before rail selected") << "@railSelectedText/@railSelected"
                                                             << "#0F4A1F/#E3F1E6";
    QTest::newRow("capitals are no token") << "color: @TEXT; @Accent"
                                           << "color: @TEXT; @Accent";
    // No word boundary is looked for: @text is replaced and "ual" stays behind.
    QTest::newRow("unknown longer word keeps its tail") << "@textual"
                                                        << "#1F1F1Dual";
    QTest::newRow("unknown token stays") << "color: @nothing;"
                                         << "color: @nothing;";
    QTest::newRow("every occurrence") << "@accent @accent @accentBg"
                                      << "#185FA5 #185FA5 #E6F1FB";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTheme::applyTokens() {
    QFETCH(QString, sheet);
    QFETCH(QString, expected);
    QCOMPARE(tarvelo::theme::applyTokens(sheet), expected);
}

void TestTheme::color_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("accent") << "@accent" << QColor(0x18, 0x5F, 0xA5);
    QTest::newRow("on accent") << "@onAccent" << QColor(0xFF, 0xFF, 0xFF);
    QTest::newRow("last row") << "@railSelectedText" << QColor(0x0F, 0x4A, 0x1F);
    QTest::newRow("capital letter") << "@Accent" << QColor(Qt::magenta);
    // A lookup needs the whole name, and an unknown one gives magenta.
    QTest::newRow("prefix only") << "@accen" << QColor(Qt::magenta);
    QTest::newRow("empty") << "" << QColor(Qt::magenta);
}

void TestTheme::color() {
    QFETCH(QString, name);
    QFETCH(QColor, expected);
    QCOMPARE(tarvelo::theme::color(name).rgb(), expected.rgb());
}

// QColor needs no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
