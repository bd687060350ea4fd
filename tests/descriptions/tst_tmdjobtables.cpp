// The description reader keeps its own copy of the template job names and row keys (it may not
// use the template folder); this holds that copy to the template job table, job by job and key by
// key, so that a row added to a job cannot be missed by the descriptions.
#include "descriptions/TmdReader.h"
#include "templates/TemplateJobs.h"

#include <QtTest>

#include <algorithm>

class TestTmdJobTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesAndKeysAreThoseOfTheJobTable() {
        const auto &table = tarvelo::jobs();
        QCOMPARE(tarvelo::tmdJobTypes().size(), table.size());
        for (std::size_t n = 0; n < table.size(); ++n) {
            // The program runs untranslated here, so a job's shown name is its English one.
            QCOMPARE(QString::fromStdString(tarvelo::tmdJobTypes()[n]), table[n].name);
            std::vector<std::string> keys;
            for (const auto &field : table[n].fields)
                if (!field.key.empty())
                    keys.push_back(field.key);
            // The same keys; the descriptions keep their own order (that of their assumption text).
            auto ours = tarvelo::tmdTemplateFields(static_cast<int>(n));
            std::sort(ours.begin(), ours.end());
            std::sort(keys.begin(), keys.end());
            QVERIFY2(ours == keys, ("job " + std::to_string(n) + " keys differ").c_str());
        }
        const std::vector<std::size_t> counts{8, 8, 10, 22, 16, 9, 11, 13, 33, 35, 23};
        for (std::size_t n = 0; n < counts.size(); ++n)
            QCOMPARE(tarvelo::tmdTemplateFields(static_cast<int>(n)).size(), counts[n]);
        QVERIFY(tarvelo::tmdTemplateFields(-1).empty());
        QVERIFY(tarvelo::tmdTemplateFields(11).empty());
    }
};

QTEST_MAIN(TestTmdJobTables)
#include "tst_tmdjobtables.moc"
