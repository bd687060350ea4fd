#pragma once
// What the job table's source files share: each job's builder, the row groups of the walls and
// banks, and the banks' rules and notes.
#include "templates/TemplateJobs.h"

#include <QString>

#include <string>
#include <vector>

namespace tarvelo {

// The job table's texts are translated in the template dialog's context.
QString templateText(const char *text);

// A `warning` or `note` that does not read the values.
JobDef::Text fixedText(const QString &text);

// The key table of engine record P: every member a row may set. Built on first use, kept until
// exit; each job file defines the tables of its records.
template <class P> const std::vector<Member<P>> &ms();

// A job's `generate`: the record from the values over `base`, then the generator.
template <class P> JobDef::Generate generateWith(P base, slope_stability::GeneratedSection (*generator)(const P &)) {
    const std::vector<Member<P>> *table = &ms<P>();
    return [base = std::move(base), table, generator](const TemplateValues &values) {
        return generator(paramsOf(base, *table, values));
    };
}

JobDef roadEmbankmentJob();
JobDef excavationJob();
JobDef fillJob();
JobDef retainingWallJob();
JobDef pilingWallJob();
JobDef earthDamJob(int zoned);
JobDef riverBankJob();
JobDef riverBankPilesJob();
JobDef riverBankDeckJob();
JobDef riverBankGabionJob();

// The eight pile rows of the two walls; only the pile length's label depends on where the head is.
std::vector<FieldDef> wallPileRows(bool headAtTop);

// Row groups of the river banks.
std::vector<FieldDef> slopePileRows();
std::vector<FieldDef> cutRows(const QString &setbackLabel);
std::vector<FieldDef> bankWaterRows();
std::vector<FieldDef> modelRows();
std::vector<FieldDef> surchargeRows(const QString &loadLabel, const QString &widthLabel);
std::vector<FieldDef> crestPileRows(const char *pileId, const char *pileLetter, bool zeroMeansNone);

// The `shown` rule of the banks on piles: a pitch needs two piles, the other pile rows one.
bool bankShown(const std::string &key, const TemplateValues &values);
// The note of the banks on piles; `job` is the position in jobs().
QString bankPilesNote(int job);

} // namespace tarvelo
