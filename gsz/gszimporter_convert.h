#pragma once
// The strict reading of GeoStudio 2018 and 2023 trees, shared by the files of their conversion.
#include "gsz/GszImporter.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvelo {

// Something a newer file holds that the conversion has not seen; it never leaves the conversion.
class GszUnseen : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Something a newer file holds that is known and bears on the factor of safety but has no form in
// the 2012 layout; its message says why by itself.
class GszNotCarried : public GszUnseen {
public:
    using GszUnseen::GszUnseen;
};

namespace gszconvert {

using Names = std::vector<std::string>;
using Library = std::map<std::string, const GszXmlNode *>;

// What the conversion leaves out because it cannot change a limit-equilibrium factor of safety,
// each named once in file order ("<MeshDefaultEdgeLength>", "region <Mesh>"), for the one note.
class LeftOut;

// True when the element holds no value: no text, every attribute empty (or GeoStudio's own
// Missing="true", or a Len count of children that hold none), and every child holding none.
bool holdsNothing(const GszXmlNode &e);

// The strict reading. A refusal names the element it met, after the subject unless the subject
// names it already. Given a LeftOut, a child or attribute that is not listed but holds no value
// (GeoStudio writes such placeholders of what an analysis does not use) is named there, under
// place, instead of refused; so are a probabilistic analysis's sampling settings.
void onlyChildren(const GszXmlNode &e, const Names &names, const std::string &subject, LeftOut *leftOut = nullptr,
                  const char *place = "analysis");
void onlyAttrs(const GszXmlNode &e, const Names &names, const std::string &subject, LeftOut *leftOut = nullptr,
               const char *place = "analysis");
void onlyAttr(const GszXmlNode &e, const std::string &attr, const Names &values, const std::string &subject);
void onlyText(const GszXmlNode &e, const Names &texts, const std::string &subject);
const GszXmlNode &need(const GszXmlNode &e, const std::string &name, const std::string &subject);
void checkedRefs(const GszXmlNode &dataPoints, const std::string &subject, LeftOut *leftOut = nullptr);

class LeftOut {
public:
    void add(const std::string &what);
    // Every child of e whose name is not in `read`, as place + " <" + name + ">".
    void children(const GszXmlNode &e, const Names &read, const std::string &place);
    // Every attribute of e whose name is not in `read`, as "<" + e.name + " " + attribute + ">".
    void attributes(const GszXmlNode &e, const Names &read);
    void merge(const LeftOut &other);
    const std::vector<std::string> &items() const { return items_; }
    // The one note, or empty when nothing was left out.
    std::string note() const;

private:
    std::vector<std::string> items_;
};
// A copy of the element under another name.
GszXmlNode renamed(const GszXmlNode &e, const std::string &name);

void convertAnalysis(const GszXmlNode &analysis, const GszXmlNode &stabilityItem, const GszXmlNode *waterEntry,
                     const Library &library, bool &reinforcementFlag, bool &radiusFlag, GszXmlNode &newAnalysis,
                     GszXmlNode &newSlopeItem, std::vector<std::string> &notes, LeftOut &leftOut);
void convertEntryItems(const GszXmlNode &entry, const std::string &subject, const Library &library,
                       GszXmlNode &newEntry, bool &reinforcementFlag, std::vector<std::string> &notes,
                       LeftOut &leftOut);

} // namespace gszconvert
} // namespace tarvelo
