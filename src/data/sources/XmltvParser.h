#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// One programme read from a guide, ready to store. Times are epoch seconds (UTC).
struct EpgRow {
    QString channelId; // trimmed, lower-cased, never empty
    qint64 start{0};
    qint64 stop{0}; // never before start
    QString title;  // may be empty
    std::optional<QString> description;

    bool operator==(const EpgRow&) const = default;
};

// The text of a `programme` element as the reader keeps it: its attributes and, for each
// direct child element, the child's local name and its whole inner text. Deeper structure
// is flattened into the child's text because nothing below a programme's children matters.
class XmltvElement {
public:
    [[nodiscard]] std::optional<std::string_view> attribute(std::string_view name) const;
    // The trimmed inner text of the first child element called `name`; absent when there is
    // no such child or its text is empty.
    [[nodiscard]] std::optional<QString> _text(std::string_view name) const;

    // Building (the reader reuses one element for every programme, so its strings keep their
    // capacity instead of being allocated again 300,000 times).
    void clear() {
        m_attributeCount = 0;
        m_childCount = 0;
    }
    void addAttribute(const char* name, const char* value);
    // Starts a child; returns the string its text is collected into.
    std::string& addChild(std::string_view name);

private:
    struct Child {
        std::string name;
        std::string text;
    };
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::vector<Child> m_children;
    std::size_t m_attributeCount{0};
    std::size_t m_childCount{0};
};

namespace XmltvParser {

// "YYYYMMDDhhmmss" optionally followed by blanks and "+hhmm"/"-hhmm"; anything after is
// ignored. Without an offset the time is UTC.
[[nodiscard]] std::optional<QDateTime> parseXmltvTime(const std::optional<QString>& text);
// The same rule on raw UTF-8, giving epoch seconds (the ingest's hot path).
[[nodiscard]] std::optional<qint64> parseXmltvSeconds(std::string_view text);

} // namespace XmltvParser

// The trimmed title, or absent when it is absent, empty or a placeholder such as "TBA".
[[nodiscard]] std::optional<QString> realProgrammeTitle(const std::optional<QString>& title);
[[nodiscard]] bool isEpgFillerTitle(const std::optional<QString>& title);

// Turns one programme element into a row: absent when it has no usable start, no channel,
// or lies wholly outside [windowStart, windowEnd].
[[nodiscard]] std::optional<EpgRow> xmltvRowFromElement(const XmltvElement& element, qint64 windowStart,
                                                        qint64 windowEnd);

// A push parser for XMLTV bytes as they arrive. Bytes are taken as UTF-8 whatever the
// document declares; malformed sequences and control characters that XML forbids become
// U+FFFD instead of failing the whole guide. Only `programme` elements (any namespace
// prefix) are built; everything else is skipped.
//
// Guides come from arbitrary servers, so the document type is never processed: a DOCTYPE
// naming an external DTD is accepted and ignored (the DTD is never fetched), while an internal
// subset or any entity declaration fails the parse before anything is expanded. Only the five
// predefined entities and character references are resolved.
class XmltvStreamParser {
public:
    // Return false to stop parsing (the parser then reports `stopped()`).
    using ProgrammeFn = std::function<bool(const XmltvElement&)>;

    explicit XmltvStreamParser(ProgrammeFn onProgramme);
    ~XmltvStreamParser();
    XmltvStreamParser(const XmltvStreamParser&) = delete;
    XmltvStreamParser& operator=(const XmltvStreamParser&) = delete;

    // Feeds the next bytes; false once the document failed or the callback stopped it.
    bool feed(const char* data, std::size_t size);
    // Ends the document; false when it is incomplete or malformed.
    bool finish();

    [[nodiscard]] bool failed() const { return !m_error.isEmpty(); }
    [[nodiscard]] bool stopped() const { return m_stopped; }
    // A sentence for the source's status row.
    [[nodiscard]] QString errorText() const { return m_error; }

private:
    struct Impl;
    bool parse(const char* data, std::size_t size, bool last);
    void failWithParserError();

    std::unique_ptr<Impl> m_impl;
    QString m_error;
    bool m_stopped{false};
};

} // namespace tarvo
