#pragma once
// A document of several cases with the given names, each holding the same empty project, with
// the case at `open` opened.
#include "document/ProjectDocument.h"

#include <QStringList>

#include <vector>

namespace fixture {

inline void setNamedCases(tarvelo::ProjectDocument &document, const QStringList &names, int open) {
    document.startSingleCase(names.value(0));
    std::vector<tarvelo::AnalysisCase> list;
    for (const QString &name : names) {
        tarvelo::AnalysisCase entry;
        entry.name = name;
        entry.state = document.projectToJsonString();
        list.push_back(entry);
    }
    document.setCases(list, open);
}

} // namespace fixture
