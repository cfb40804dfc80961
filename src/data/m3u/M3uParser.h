#pragma once

#include "data/m3u/M3uCatchup.h"
#include "data/models/Category.h"
#include "data/models/LiveChannel.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo {

// One address line of an extended M3U playlist with what the lines before it said about it.
// Immutable.
class ParsedChannel {
public:
    ParsedChannel(QString name, QString url, std::optional<QString> tvgId = std::nullopt,
                  std::optional<QString> tvgLogo = std::nullopt, std::optional<QString> groupTitle = std::nullopt,
                  QMap<QString, QString> headers = {});

    // Never empty: the name after the comma, else "tvg-name", else the address itself.
    [[nodiscard]] const QString& name() const { return m_name; }
    // The address line as found, trimmed.
    [[nodiscard]] const QString& url() const { return m_url; }
    [[nodiscard]] const std::optional<QString>& tvgId() const { return m_tvgId; }
    [[nodiscard]] const std::optional<QString>& tvgLogo() const { return m_tvgLogo; }
    [[nodiscard]] const std::optional<QString>& groupTitle() const { return m_groupTitle; }
    // Only "user-agent", "referer" and "origin" ever occur.
    [[nodiscard]] const QMap<QString, QString>& headers() const { return m_headers; }

private:
    QString m_name;
    QString m_url;
    std::optional<QString> m_tvgId;
    std::optional<QString> m_tvgLogo;
    std::optional<QString> m_groupTitle;
    QMap<QString, QString> m_headers;
};

} // namespace tarvo

// Every member is relocatable, so lists of entries grow by moving bytes.
Q_DECLARE_TYPEINFO(tarvo::ParsedChannel, Q_RELOCATABLE_TYPE);

namespace tarvo {

// Reads extended M3U / M3U8 text in a single pass over its characters. Never fails: lines it
// does not understand are skipped (a stray text line also drops the entry it interrupts).
// Pure and stateless; safe on any thread.
class M3uParser {
public:
    using Sink = std::function<void(ParsedChannel&&)>;

    [[nodiscard]] static QList<ParsedChannel> parse(QStringView text);
    // The same rules straight on UTF-8 bytes (malformed sequences become U+FFFD), so a large
    // download need not be widened to UTF-16 first.
    [[nodiscard]] static QList<ParsedChannel> parseUtf8(QByteArrayView utf8);

    // Hands each entry to `sink` as soon as it is complete, in file order, so a caller that
    // turns entries into other values never holds both lists at once.
    static void parse(QStringView text, const Sink& sink);
    static void parseUtf8(QByteArrayView utf8, const Sink& sink);

    // The whole list as the M3U catalogue shows it, straight from UTF-8 bytes: channels in file
    // order numbered from 1, with the stream id m3uStreamId(address) and the category id
    // m3uCategoryId(group title); categories in order of first use. The channels' texts are
    // packed (see TextPacker), so this is the way to read big lists.
    // Channels whose entry declares an archive ("catchup", "catchup-days", "catchup-source")
    // have the archive flag, and their archive is listed by position in `catchups`.
    // `groupTitles`: every distinct group title as written, in order of first use (titles that
    // differ only in ways the category id ignores each have their place).
    struct Catalogue {
        QList<LiveChannel> channels;
        QList<Category> categories;
        std::vector<std::pair<qsizetype, M3uCatchup>> catchups;
        QStringList groupTitles;
    };
    [[nodiscard]] static Catalogue parseCatalogueUtf8(QByteArrayView utf8);

    // The number of entries the text holds (its address lines), for reserving a list up front.
    [[nodiscard]] static qsizetype countEntries(QStringView text);
    [[nodiscard]] static qsizetype countEntriesUtf8(QByteArrayView utf8);
};

// A downloaded playlist as UTF-8 bytes: converted from the charset its Content-Type names when
// that is a known one other than UTF-8; without a usable name, kept when the bytes are valid
// UTF-8, else read as Latin-1. Always valid UTF-8; valid UTF-8 comes back without a copy.
[[nodiscard]] QByteArray m3uBodyAsUtf8(const QByteArray& body, QByteArrayView contentType);

// "m3u:" + the first 16 hex digits of the SHA-1 of the address's UTF-8: stable across reloads.
[[nodiscard]] QString m3uStreamId(QByteArrayView urlUtf8);
// A group title as a category id: composed (NFC) and lower-cased, every run of characters other
// than letters, marks and digits (of any script; in ASCII a–z and 0–9) turned into "_";
// "ungrouped" when there is no title or it is blank.
[[nodiscard]] QString m3uCategoryId(const std::optional<QString>& groupTitle);
// The name the catalogue shows for a category id made from `groupTitle`.
[[nodiscard]] QString m3uCategoryName(const std::optional<QString>& groupTitle);

} // namespace tarvo
