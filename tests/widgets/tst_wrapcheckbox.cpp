// A check box whose long text wraps in a narrow layout instead of widening it.
#include "widgets/WrapCheckBox.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QtTest>

class TestWrapCheckBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrapsInANarrowLayout();
};

void TestWrapCheckBox::wrapsInANarrowLayout() {
    const QString text = QStringLiteral("Use custom polygon shape (non-rectangular)");
    QWidget panel;
    auto *column = new QVBoxLayout(&panel);
    auto *box = new tarvelo::WrapCheckBox(text, &panel);
    column->addWidget(box);
    const QCheckBox plain(text);
    const int oneLineWidth = plain.sizeHint().width();

    // It asks no more than its longest word, and a line's height when it has room.
    QVERIFY(box->minimumSizeHint().width() < oneLineWidth / 2);
    QVERIFY(box->minimumSizeHint().width() >=
            box->fontMetrics().horizontalAdvance(QStringLiteral("(non-rectangular)")));
    QCOMPARE(box->heightForWidth(oneLineWidth + 20), plain.sizeHint().height());

    // Narrow, it takes more lines and keeps its width; its whole text is still its text.
    const int narrow = oneLineWidth / 2 + 2 * column->contentsMargins().left();
    panel.resize(narrow, column->totalHeightForWidth(narrow));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.width(), narrow);
    QVERIFY(box->width() <= panel.width());
    QVERIFY(box->height() >= 2 * box->fontMetrics().height());
    QCOMPARE(box->text(), text);

    // A click on the second line's text ticks it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() - 4));
    QVERIFY(box->isChecked());
}

QTEST_MAIN(TestWrapCheckBox)
#include "tst_wrapcheckbox.moc"
