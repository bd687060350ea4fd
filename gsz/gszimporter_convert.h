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

namespace gszconvert {

using Names = std::vector<std::string>;
using Library = std::map<std::string, const GszXmlNode *>;

void onlyChildren(const GszXmlNode &e, const Names &names, const std::string &subject);
void onlyAttrs(const GszXmlNode &e, const Names &names, const std::string &subject);
void onlyAttr(const GszXmlNode &e, const std::string &attr, const Names &values, const std::string &subject);
void onlyText(const GszXmlNode &e, const Names &texts, const std::string &subject);
const GszXmlNode &need(const GszXmlNode &e, const std::string &name, const std::string &subject);
void checkedRefs(const GszXmlNode &dataPoints, const std::string &subject);
// A copy of the element under another name.
GszXmlNode renamed(const GszXmlNode &e, const std::string &name);

void convertAnalysis(const GszXmlNode &analysis, const GszXmlNode &stabilityItem, const GszXmlNode *waterEntry,
                     const Library &library, bool &reinforcementFlag, bool &radiusFlag, GszXmlNode &newAnalysis,
                     GszXmlNode &newSlopeItem);
void convertEntryItems(const GszXmlNode &entry, const std::string &subject, const Library &library,
                       GszXmlNode &newEntry, bool &reinforcementFlag);

} // namespace gszconvert
} // namespace tarvelo
