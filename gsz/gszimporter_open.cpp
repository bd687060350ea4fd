// Opening a .gsz file: the one top-level ".xml" member is the model.
#include "gsz/GszArchive.h"
#include "gsz/GszImporter.h"

#include <stdexcept>

namespace tarvelo {

GszModel parseGszFile(const std::string &path) {
    GszFileSource source(path);
    return parseGszArchive(source, path);
}

GszModel parseGszArchive(GszByteSource &source, const std::string &path) {
    // One reading of the directory serves the choice and the member: nothing is read twice.
    GszArchiveReader archive(source, path);
    std::string chosen;
    bool found = false;
    for (const Entry &entry : archive.entries()) {
        const std::string &name = entry.name;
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
        const std::string text = archive.member(chosen);
        const GszXmlNode root = gszParseXml(text);
        model = gszModelFromXml(root);
    }
    model.sourcePath = path;
    model.memberName = chosen;
    return model;
}

} // namespace tarvelo
