/*
 * Turns error kinds, guard lanes and guard blocks into text, builds the exceptions that provider
 * requests end with, and decodes JSON answers. Each exception renders its text once, in its
 * constructor, because what() hands out a pointer into that stored buffer. A decoded document
 * keeps its tree on the heap behind a shared pointer, so copies share one tree and the root
 * element stays valid while one of them lives.
 */
#include "data/sources/XtreamTypes.h"

#include "data/models/JsonReaders.h"

namespace tarvo {

QString kindName(XtreamErrorKind kind) {
    switch (kind) {
    case XtreamErrorKind::network: return QStringLiteral("network");
    case XtreamErrorKind::auth: return QStringLiteral("auth");
    case XtreamErrorKind::expired: return QStringLiteral("expired");
    case XtreamErrorKind::disabled: return QStringLiteral("disabled");
    case XtreamErrorKind::refused: return QStringLiteral("refused");
    case XtreamErrorKind::providerDown: return QStringLiteral("providerDown");
    case XtreamErrorKind::parse: return QStringLiteral("parse");
    case XtreamErrorKind::unknown: return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumerators; with no default label above, compilers can
    // warn when a new kind lacks a case.
    return QStringLiteral("unknown");
}

GuardLane laneFor(FetchPriority priority) {
    switch (priority) {
    case FetchPriority::detail: return GuardLane::detail;
    case FetchPriority::user: return GuardLane::user;
    case FetchPriority::background: return GuardLane::background;
    }
    // A value outside the enumerators is served as an ordinary user request, the same lane a fresh
    // RequestContext starts with.
    return GuardLane::user;
}

QString laneName(GuardLane lane) {
    switch (lane) {
    case GuardLane::detail: return QStringLiteral("detail");
    case GuardLane::user: return QStringLiteral("user");
    case GuardLane::background: return QStringLiteral("background");
    }
    return QStringLiteral("user");
}

QString blockName(GuardBlock block) {
    switch (block) {
    case GuardBlock::breakerOpen: return QStringLiteral("breakerOpen");
    case GuardBlock::lineRefused: return QStringLiteral("lineRefused");
    case GuardBlock::backgroundBudgetSpent: return QStringLiteral("backgroundBudgetSpent");
    case GuardBlock::walkBudgetSpent: return QStringLiteral("walkBudgetSpent");
    case GuardBlock::slowDown: return QStringLiteral("slowDown");
    case GuardBlock::cancelled: return QStringLiteral("cancelled");
    }
    return QStringLiteral("cancelled");
}

XtreamException::XtreamException(XtreamErrorKind kind, QString message, std::exception_ptr cause)
    : m_kind(kind), m_message(std::move(message)), m_cause(std::move(cause)) {
    // Has to run after the members are set, since toString() reads m_kind and m_message; the
    // message parameter has been moved from by now.
    m_what = toString().toUtf8();
}

QString XtreamException::toString() const {
    return QStringLiteral("XtreamException(") + kindName(m_kind) + QStringLiteral("): ") + m_message;
}

RequestCancelledException::RequestCancelledException()
    : XtreamException(XtreamErrorKind::unknown, QStringLiteral("Request no longer wanted — not sent")) {}

ProviderPausedException::ProviderPausedException(GuardBlock block, XtreamErrorKind kind, QString message)
    : XtreamException(kind, std::move(message)), m_block(block) {}

ProviderPausedException ProviderPausedException::of(GuardBlock block) {
    switch (block) {
    case GuardBlock::breakerOpen:
        return {block, XtreamErrorKind::network,
                QStringLiteral("Provider not answering — requests paused for a few minutes")};
    case GuardBlock::lineRefused:
        return {block, XtreamErrorKind::refused, QStringLiteral("Provider refused this line — background work paused")};
    // Both spent budgets share one kind and text, so only block() tells them apart.
    case GuardBlock::backgroundBudgetSpent:
    case GuardBlock::walkBudgetSpent:
        return {block, XtreamErrorKind::network,
                QStringLiteral("Background allowance for this provider used up this hour")};
    case GuardBlock::slowDown:
        return {block, XtreamErrorKind::network,
                QStringLiteral("Provider asked us to slow down — requests paused for a minute")};
    // Leaves the switch for the return below, which carries the kind and text of
    // RequestCancelledException but is still a ProviderPausedException, so a handler for the
    // former does not catch it.
    case GuardBlock::cancelled: break;
    }
    return {GuardBlock::cancelled, XtreamErrorKind::unknown, QStringLiteral("Request no longer wanted — not sent")};
}

GuardBlocked::GuardBlocked(GuardBlock block) : m_block(block) { m_what = toString().toUtf8(); }

QString GuardBlocked::toString() const {
    return QStringLiteral("GuardBlocked(") + blockName(m_block) + QLatin1Char(')');
}

HttpFailure::HttpFailure(Origin origin, QNetworkReply::NetworkError code, QString message)
    : m_origin(origin), m_code(code), m_message(std::move(message)) {
    m_what = m_message.toUtf8();
}

JsonDocument::JsonDocument() : JsonDocument(parse(QByteArrayLiteral("{}"))) {}

JsonDocument JsonDocument::parse(const QByteArray& utf8) { return read(utf8.constData(), size_t(utf8.size()), false); }

JsonDocument JsonDocument::parsePadded(const char* utf8, size_t length) { return read(utf8, length, true); }

JsonDocument JsonDocument::read(const char* utf8, size_t length, bool padded) {
    // Uses the private int constructor, which leaves the root unset: the default constructor
    // itself comes through here and would recurse without end.
    JsonDocument doc{0};
    doc.m_document = std::make_shared<simdjson::dom::document>();
    // The parser's index of the text is as large as the text again; it goes when this returns.
    simdjson::dom::parser parser;
    // The last argument lets the parser copy the text into a padded buffer of its own. With
    // `padded` true it works on the caller's memory instead and may read past `length`, which is
    // why parsePadded() demands readable bytes there.
    auto parsed = parser.parse_into_document(*doc.m_document, utf8, length, !padded);
    if (parsed.error() == simdjson::NUMBER_OUT_OF_RANGE || parsed.error() == simdjson::NUMBER_ERROR) {
        // Rare: read again with the numbers it refused as null (the parser copies its input).
        const std::string mended = json::withOversizedNumbersAsNull({utf8, length});
        parsed = parser.parse_into_document(*doc.m_document, mended.data(), mended.size());
    }
    // value() throws simdjson_error for whatever is still wrong, empty text included, so a
    // document without a root is not returned.
    doc.m_root = parsed.value();
    return doc;
}

} // namespace tarvo
