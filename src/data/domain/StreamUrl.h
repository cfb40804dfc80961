#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo {

// Playable addresses of an Xtream login. User name and password are percent-encoded as URI
// components; ids and the catch-up start go in unchanged.
class StreamUrlBuilder {
public:
    // Trimmed, scheme lower-cased (http:// added when missing), trailing slashes removed.
    [[nodiscard]] static QString normaliseBase(const QString& server);

    [[nodiscard]] static QString live(const QString& base, const QString& user, const QString& password,
                                      const QString& streamId);
    [[nodiscard]] static QString vod(const QString& base, const QString& user, const QString& password,
                                     const QString& streamId, const QString& containerExtension);
    [[nodiscard]] static QString episode(const QString& base, const QString& user, const QString& password,
                                         const QString& episodeId, const QString& containerExtension);
    // `start` is a catch-up start parameter ("YYYY-MM-DD:HH-MM"); lengths below 1 become 1.
    [[nodiscard]] static QString timeshift(const QString& base, const QString& user, const QString& password,
                                           const QString& streamId, const QString& start, qint64 minutes);

    // The extension as it goes into an address: trimmed, without leading dots, "ts" when empty.
    [[nodiscard]] static QString extension(const QString& containerExtension);
    [[nodiscard]] static QString encodeComponent(const QString& text);
};

// The identity of a provider line, so the same account entered twice (or on http and https,
// or another port) is recognised.
struct LineId {
    QString key;   // 32 lower-case hex digits
    QString scope; // "line": host and user; "url": host and path, for lines without a user

    friend bool operator==(const LineId&, const LineId&) = default;
};

[[nodiscard]] std::optional<LineId> lineIdFor(const QString& serverOrAddress,
                                              const std::optional<QString>& userName = std::nullopt);

// The requested id when it is listed, else the active one when listed, else the first.
[[nodiscard]] std::optional<QString> playlistToAskAbout(const std::optional<QString>& activeId,
                                                        const QStringList& allIds,
                                                        const std::optional<QString>& requestedId);

} // namespace tarvo
