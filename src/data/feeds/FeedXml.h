#pragma once

// A small element tree of an RSS or Atom feed, read with expat as the body streams through the
// parser. A document that declares entities (the road to "billion laughs" and external files) is
// refused whole, as the guide reader refuses it; the DTD is never loaded.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tarvo::feeds {

struct XmlElement {
    QString name; // as written, prefix included ("itunes:image")
    QList<std::pair<QString, QString>> attributes;
    QString text; // the character data directly inside, trimmed
    QList<XmlElement> children;

    [[nodiscard]] QString attribute(const QString& attributeName) const;
    // The first child of that name, or null.
    [[nodiscard]] const XmlElement* child(const QString& childName) const;
    // Every element of that name below this one, in document order.
    [[nodiscard]] QList<const XmlElement*> descendants(const QString& elementName) const;
};

// The root element; none for a body that is not well-formed, declares entities or nests deeper
// than a feed ever does.
[[nodiscard]] std::optional<XmlElement> parseFeedXml(const QByteArray& utf8);

} // namespace tarvo::feeds
