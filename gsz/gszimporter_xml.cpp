// A small XML reader for GeoStudio model files. It works on bytes (names are ASCII, text keeps the
// file's bytes), reads elements by recursion bounded to a fixed depth, and moves only forward
// through the text, so crafted input costs linear time. A first pass counts what the tree would
// hold, so that a crafted text is refused before its tree takes the memory.
#include "gsz/GszImporter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace tarvelo {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == ':' || c == '_';
}

[[noreturn]] void refuse(const std::string &message) {
    throw std::runtime_error(message);
}

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// A character reference's code point: the whole of its digits in the base, a Unicode scalar value
// (1 to U+10FFFF, no surrogate); none for anything else ("&#;", "&#65x;", "&#-5;", "&#xD800;"),
// which then stays in the text as written rather than becoming part of its number or a stand-in.
std::optional<std::uint32_t> codePoint(const std::string &digits, int base) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = digitValue(c);
        if (digit >= base)
            return std::nullopt;
        value = value * std::uint32_t(base) + std::uint32_t(digit);
        if (value > 0x10FFFF)
            return std::nullopt;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return value;
}

// The code point of a reference name "#65" or "#x41", or none.
std::optional<std::uint32_t> numericReference(const std::string &name) {
    if (name.size() >= 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X'))
        return codePoint(name.substr(2), 16);
    if (!name.empty() && name[0] == '#')
        return codePoint(name.substr(1), 10);
    return std::nullopt;
}

void appendUtf8(std::string &out, std::uint32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// The heap a string of n bytes takes beyond its own object: none within the short-string buffer,
// else its bytes, its terminator and the allocator's header.
std::uint64_t heapBytes(std::size_t n) {
    return n <= 15 ? 0 : std::uint64_t(n) + 1 + 16;
}

// One attribute in its element's map: the pair of strings, the tree node's links and colour, the
// allocator's header.
constexpr std::uint64_t kAttributeBytes = sizeof(std::pair<const std::string, std::string>) + 32 + 16;

} // namespace

const GszXmlNode *GszXmlNode::child(const std::string &childName) const {
    for (const GszXmlNode &c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

const GszXmlNode *GszXmlNode::find(const std::string &path) const {
    const GszXmlNode *current = this;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        current = current->child(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (!current || slash == std::string::npos)
            return current;
        start = slash + 1;
    }
}

std::string GszXmlNode::attr(const std::string &key, const std::string &fallback) const {
    const auto it = attrs.find(key);
    return it == attrs.end() ? fallback : it->second;
}

std::string GszXmlNode::childText(const std::string &childName, const std::string &fallback) const {
    const GszXmlNode *c = child(childName);
    return c ? c->text : fallback;
}

std::vector<const GszXmlNode *> GszXmlNode::all(const std::string &childName) const {
    std::vector<const GszXmlNode *> found;
    for (const GszXmlNode &c : children)
        if (c.name == childName)
            found.push_back(&c);
    return found;
}

GszXmlNode node(const std::string &name, const std::string &text) {
    GszXmlNode n;
    n.name = name;
    n.text = text;
    return n;
}

std::string trim(const std::string &s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && isSpace(s[begin]))
        ++begin;
    while (end > begin && isSpace(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

std::string decodeText(const std::string &s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        // The ';' is sought only within reach of the longest name, which keeps a text of many
        // '&' linear.
        std::size_t semicolon = std::string::npos;
        for (std::size_t j = i + 1; j < s.size() && j <= i + 12; ++j) {
            if (s[j] == ';') {
                semicolon = j;
                break;
            }
        }
        if (semicolon == std::string::npos) {
            out += '&';
            ++i;
            continue;
        }
        const std::string name = s.substr(i + 1, semicolon - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (const std::optional<std::uint32_t> code = numericReference(name))
            appendUtf8(out, *code);
        else
            out.append(s, i, semicolon - i + 1);
        i = semicolon + 1;
    }
    return out;
}

bool XmlParser::startsWith(const char *literal) const {
    const std::size_t n = std::strlen(literal);
    return text_.size() - pos_ >= n && text_.compare(pos_, n, literal) == 0;
}

void XmlParser::skipWhitespace() {
    while (pos_ < text_.size() && isSpace(text_[pos_]))
        ++pos_;
}

std::string XmlParser::readName() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isNameChar(text_[pos_]))
        ++pos_;
    if (pos_ == start)
        refuse("gsz: expected an XML name");
    return text_.substr(start, pos_ - start);
}

// Passes over whitespace, comments, declarations and document type declarations; true when an
// element starts at the position.
bool XmlParser::skipToElement() {
    for (;;) {
        skipWhitespace();
        if (pos_ >= text_.size() || text_[pos_] != '<' || startsWith("</"))
            return false;
        if (startsWith("<!--")) {
            const std::size_t end = text_.find("-->", pos_ + 4);
            if (end == std::string::npos)
                refuse("gsz: unterminated XML comment");
            pos_ = end + 3;
        } else if (startsWith("<?")) {
            const std::size_t end = text_.find("?>", pos_ + 2);
            if (end == std::string::npos)
                refuse("gsz: unterminated XML declaration");
            pos_ = end + 2;
        } else if (startsWith("<!DOCTYPE")) {
            int depth = 0;
            for (;;) {
                if (pos_ >= text_.size())
                    refuse("gsz: unterminated DOCTYPE");
                const char c = text_[pos_++];
                if (c == '<') {
                    ++depth;
                } else if (c == '>') {
                    if (depth == 1)
                        break;
                    --depth;
                }
            }
        } else {
            return true;
        }
    }
}

bool XmlParser::parseElement(GszXmlNode &out) {
    return element(&out);
}

bool XmlParser::measure() {
    pos_ = 0;
    depth_ = 0;
    elements_ = 0;
    treeBytes_ = 0;
    childCounts_.clear();
    const bool found = element(nullptr);
    pos_ = 0;
    depth_ = 0;
    elements_ = 0;
    return found;
}

void XmlParser::spend(std::uint64_t bytes) {
    treeBytes_ += bytes;
    const std::uint64_t budget =
        std::min(kGszMaxXmlTreeBudget,
                 std::max(kGszMinXmlTreeBudget, kGszXmlTreeBytesPerTextByte * std::uint64_t(text_.size())));
    if (treeBytes_ > budget)
        refuse("gsz: the model XML would take more than " + std::to_string(budget >> 20) +
               " MiB of memory to read, far more than a slope model needs; it is refused before that memory "
               "is spent");
}

// Reads one element into out or, with out null, walks it as the measuring pass does: the same rules
// and refusals, nothing kept but the counts.
bool XmlParser::element(GszXmlNode *out) {
    if (!skipToElement())
        return false;
    if (depth_ >= kGszMaxXmlDepth)
        refuse("gsz: XML nested too deeply (more than 256 levels)");
    if (elements_ >= kGszMaxXmlElements)
        refuse("gsz: the model XML has more than " + std::to_string(kGszMaxXmlElements) +
               " elements, far more than any slope model; it is refused before reading it fills the memory");
    const std::size_t index = elements_++;
    if (!out)
        childCounts_.push_back(0);
    ++pos_;
    std::string name = readName();
    if (!out)
        spend(sizeof(GszXmlNode) + heapBytes(name.size()));

    // Start tag: attributes up to '>' or "/>".
    for (;;) {
        skipWhitespace();
        if (pos_ >= text_.size())
            refuse("gsz: unterminated XML tag");
        if (startsWith("/>")) {
            pos_ += 2;
            if (out)
                out->name = std::move(name);
            return true;
        }
        if (text_[pos_] == '>') {
            ++pos_;
            break;
        }
        std::string key = readName();
        skipWhitespace();
        if (pos_ >= text_.size() || text_[pos_] != '=')
            refuse("gsz: XML attribute without a value");
        ++pos_;
        skipWhitespace();
        if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\''))
            refuse("gsz: unquoted XML attribute value");
        const char quote = text_[pos_++];
        const std::size_t close = text_.find(quote, pos_);
        if (close == std::string::npos)
            refuse("gsz: unterminated XML attribute value");
        if (out)
            out->attrs[std::move(key)] = decodeText(text_.substr(pos_, close - pos_));
        else
            spend(kAttributeBytes + heapBytes(key.size()) + heapBytes(close - pos_));
        pos_ = close + 1;
    }

    if (out && index < childCounts_.size())
        out->children.reserve(childCounts_[index]);
    // Content: text, CDATA and children up to the matching end tag. The measuring pass only counts
    // the text's bytes, which decoding and trimming never make more.
    std::string buffer;
    std::size_t textBytes = 0;
    std::uint32_t children = 0;
    ++depth_;
    for (;;) {
        const std::size_t lt = text_.find('<', pos_);
        if (lt == std::string::npos)
            refuse("gsz: unterminated element " + name);
        if (out)
            buffer.append(text_, pos_, lt - pos_);
        textBytes += lt - pos_;
        pos_ = lt;
        if (startsWith("<![CDATA[")) {
            const std::size_t end = text_.find("]]>", pos_ + 9);
            if (end == std::string::npos)
                refuse("gsz: unterminated CDATA");
            if (out)
                buffer.append(text_, pos_ + 9, end - pos_ - 9);
            textBytes += end - pos_ - 9;
            pos_ = end + 3;
            continue;
        }
        if (startsWith("</")) {
            pos_ += 2;
            const std::string endName = readName();
            if (endName != name)
                refuse("gsz: XML end tag </" + endName + "> closes <" + name + ">");
            skipWhitespace();
            if (pos_ >= text_.size() || text_[pos_] != '>')
                refuse("gsz: malformed end tag");
            ++pos_;
            if (out) {
                out->name = std::move(name);
                out->text = trim(decodeText(buffer));
            } else {
                spend(heapBytes(textBytes));
                childCounts_[index] = children;
            }
            --depth_;
            return true;
        }
        if (out) {
            GszXmlNode child;
            if (!element(&child))
                refuse("gsz: malformed XML inside <" + name + ">");
            out->children.push_back(std::move(child));
        } else if (!element(nullptr)) {
            refuse("gsz: malformed XML inside <" + name + ">");
        }
        ++children;
    }
}

GszXmlNode gszParseXml(const std::string &text) {
    XmlParser parser(text);
    if (!parser.measure())
        refuse("gsz: XML has no root element");
    GszXmlNode root;
    parser.parseElement(root);
    return root;
}

} // namespace tarvelo
