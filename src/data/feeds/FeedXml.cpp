/*
 * Builds a tree of elements from a feed's XML with Expat and searches it. parseFeedXml runs the
 * whole body through one parser, whose callbacks get the builder as user data: start opens an
 * element, characters gathers its text, and end moves the finished element into its parent or
 * makes it the root. A refusal stops the parser and sets a flag, and parseFeedXml then returns
 * nothing rather than a partial tree.
 */
#include "data/feeds/FeedXml.h"

#include <expat.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvo::feeds {

namespace {

// Far deeper than any feed; a body nested this deep is an attack on the stack, not a feed.
constexpr int kMaxFeedDepth = 64;

struct FeedTreeBuilder {
    XML_Parser parser{nullptr};
    std::vector<XmlElement> open; // the path from the root to the element being read
    // One buffer for each entry of open, pushed and popped with it. Expat may deliver a text in
    // pieces, so they are joined here and decoded at the end tag; text before and after a child
    // runs together in the parent.
    std::vector<std::string> texts;
    std::optional<XmlElement> root;
    bool refused{false};

    // XML_FALSE makes the stop final. Expat may still deliver an end callback after it, so the
    // handlers have to bear that, and the flag decides the result.
    void refuse() {
        refused = true;
        XML_StopParser(parser, XML_FALSE);
    }

    static void XMLCALL start(void* ud, const XML_Char* name, const XML_Char** attrs) {
        auto* b = static_cast<FeedTreeBuilder*>(ud);
        // With 64 elements open the next start tag is refused, which also bounds the recursion in
        // descendants for a parsed tree.
        if (int(b->open.size()) >= kMaxFeedDepth) {
            b->refuse();
            return;
        }
        XmlElement e;
        e.name = QString::fromUtf8(name);
        for (int i = 0; attrs && attrs[i] && attrs[i + 1]; i += 2)
            e.attributes.append({QString::fromUtf8(attrs[i]), QString::fromUtf8(attrs[i + 1])});
        b->open.push_back(std::move(e));
        b->texts.emplace_back();
    }

    static void XMLCALL end(void* ud, const XML_Char*) {
        auto* b = static_cast<FeedTreeBuilder*>(ud);
        if (b->open.empty()) return;
        XmlElement done = std::move(b->open.back());
        done.text = QString::fromUtf8(b->texts.back()).trimmed();
        b->open.pop_back();
        b->texts.pop_back();
        if (b->open.empty()) b->root = std::move(done);
        else b->open.back().children.append(std::move(done));
    }

    static void XMLCALL characters(void* ud, const XML_Char* s, int len) {
        auto* b = static_cast<FeedTreeBuilder*>(ud);
        if (!b->texts.empty()) b->texts.back().append(s, std::size_t(len));
    }

    static void XMLCALL doctype(void* ud, const XML_Char*, const XML_Char*, const XML_Char*, int internalSubset) {
        // An external DTD is never loaded; an internal subset is where entity attacks live.
        if (internalSubset) static_cast<FeedTreeBuilder*>(ud)->refuse();
    }

    static void XMLCALL entity(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                               const XML_Char*, const XML_Char*) {
        static_cast<FeedTreeBuilder*>(ud)->refuse();
    }
};

} // namespace

// A missing attribute and an empty one both give an empty text.
QString XmlElement::attribute(const QString& attributeName) const {
    for (const auto& [key, value] : attributes)
        if (key == attributeName) return value;
    return {};
}

// Names are compared whole, with a prefix such as "media:" included, since the parser is created
// without namespace handling. The pointer leads into this element's children and is good only
// while they stay in place.
const XmlElement* XmlElement::child(const QString& childName) const {
    for (const auto& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

// A match is listed before the matches inside it, so the result follows document order; the
// element itself is not included.
QList<const XmlElement*> XmlElement::descendants(const QString& elementName) const {
    QList<const XmlElement*> found;
    for (const auto& c : children) {
        if (c.name == elementName) found.append(&c);
        found.append(c.descendants(elementName));
    }
    return found;
}

std::optional<XmlElement> parseFeedXml(const QByteArray& utf8) {
    FeedTreeBuilder b;
    // The body was made UTF-8 already; this overrides whatever the document declares.
    b.parser = XML_ParserCreate("UTF-8");
    if (!b.parser) return std::nullopt;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> owned(b.parser, &XML_ParserFree);
    XML_SetUserData(b.parser, &b);
    XML_SetElementHandler(b.parser, &FeedTreeBuilder::start, &FeedTreeBuilder::end);
    XML_SetCharacterDataHandler(b.parser, &FeedTreeBuilder::characters);
    XML_SetStartDoctypeDeclHandler(b.parser, &FeedTreeBuilder::doctype);
    XML_SetEntityDeclHandler(b.parser, &FeedTreeBuilder::entity);
    XML_SetParamEntityParsing(b.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const XML_Status status = XML_Parse(b.parser, utf8.constData(), int(utf8.size()), XML_TRUE);
    if (b.refused || status != XML_STATUS_OK || !b.root) return std::nullopt;
    return std::move(b.root);
}

} // namespace tarvo::feeds
