// Opening a .gsz file: the one top-level ".xml" member is the model.
#include "gsz/GszArchive.h"
#include "gsz/GszImporter.h"

#include <stdexcept>

namespace tarvelo {

GszModel parseGszFile(const std::string &path) {
    std::string chosen;
    bool found = false;
    for (const std::string &name : gszListArchiveMembers(path)) {
        // Members in folders are pictures and other companions of the model, never the model.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
            continue;
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".xml") != 0)
            continue;
        if (found)
            throw std::runtime_error("gsz: more than one top-level XML in " + path);
        chosen = name;
        found = true;
    }
    if (!found)
        throw std::runtime_error("gsz: no model XML found in " + path);

    GszModel model;
    {
        const std::string text = gszReadArchiveMember(path, chosen);
        const GszXmlNode root = gszParseXml(text);
        model = gszModelFromXml(root);
    }
    model.sourcePath = path;
    model.memberName = chosen;
    return model;
}

} // namespace tarvelo
