/*
 * Defines plain value structs for the rows of twelve database tables and binds them to generic
 * conversion templates through member pointers. Data read from a query becomes a row through
 * fromRow; data to be written leaves through toColumns on a row or on a companion. These methods
 * are one-line forwards that pass the table struct as a template argument, and forEachColumn on
 * that struct pairs the row members with their companion counterparts. Within a section the order
 * is row, companion where there is one, table, then the implementation macros, because each step
 * names types from the steps before it.
 */
#pragma once

// The twelve tables of the local database: one row struct, one companion (partial row) and one
// table description each. Column names, field names, defaults and length bounds live in
// Tables.cpp (`XxxTable::info()`); the member order here is the column order there.
//
// Rows are plain values: compare with ==, hash with qHash, print with toString(), map a result row
// with `Row::fromRow(data, prefix)`. Companions write only their present fields (`toColumns()`);
// `Companion::insert(...)` takes the columns required on insert.

#include "data/database/TableLayer.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace tarvo::db {

// Goes inside a row struct and only declares; the bodies come from TARVO_DB_ROW_IMPL once the
// table struct exists. The defaulted comparison covers the members in declaration order, so a new
// member takes part in equality without further work. The last line carries its own semicolon,
// which is why uses of the macro have none.
#define TARVO_DB_ROW(Row)                                                                                              \
    bool operator==(const Row&) const = default;                                                                       \
    [[nodiscard]] ColumnValues toColumns() const;                                                                      \
    [[nodiscard]] QJsonObject toJson() const;                                                                          \
    [[nodiscard]] QString toString() const;                                                                            \
    [[nodiscard]] static Row fromRow(const RowData& data, const QString& prefix = {});

// Companions get a smaller set than rows: no JSON form, no hash and no reading from a result row.
// Code that needs to put a companion in a QHash would have to supply a qHash for it first.
#define TARVO_DB_COMPANION(Comp)                                                                                       \
    bool operator==(const Comp&) const = default;                                                                      \
    [[nodiscard]] ColumnValues toColumns() const;                                                                      \
    [[nodiscard]] QString toString() const;

// Must be expanded at namespace scope after the table struct is defined. The functions are inline
// because the header can be included by many source files, and ordinary definitions would then
// clash at link time. qHash is a free function in the row's own namespace so that QHash and QSet
// find it by argument-dependent lookup. The default for prefix stays on the declaration alone,
// since C++ forbids repeating it here.
#define TARVO_DB_ROW_IMPL(Table, Row)                                                                                  \
    inline ColumnValues Row::toColumns() const { return rowToColumns<Table>(*this); }                                  \
    inline QJsonObject Row::toJson() const { return rowToJson<Table>(*this); }                                         \
    inline QString Row::toString() const { return rowToString<Table>(*this); }                                         \
    inline Row Row::fromRow(const RowData& data, const QString& prefix) { return rowFromData<Table>(data, prefix); }   \
    inline size_t qHash(const Row& r, size_t seed = 0) { return rowHash<Table>(r, seed); }

// The companion counterpart of the macro above, with the same placement rule. It is left out for a
// table whose Companion is void, as there would be no class to define the methods on.
#define TARVO_DB_COMPANION_IMPL(Table, Comp)                                                                           \
    inline ColumnValues Comp::toColumns() const { return companionToColumns<Table>(*this); }                           \
    inline QString Comp::toString() const { return companionToString<Table>(*this); }

// ---- profiles ----
struct Profile {
    // Members that are not std::optional have no way to express SQL NULL. The empty braces on bool
    // and integer members make a default-constructed row hold false and 0 instead of indeterminate
    // values; they do not apply the column defaults from info(). The struct has no constructors,
    // so it is an aggregate, and reordering members also changes what positional initialisation
    // means.
    QString id;
    QString name;
    QString avatar;
    bool isKid{};
    // An empty optional and an optional holding an empty string are different values: rows that
    // differ only in this way compare unequal. Test for presence before reading the text.
    std::optional<QString> parentalPin;
    bool adultContentVisible{};
    qint64 createdAt{};
    TARVO_DB_ROW(Profile)
};
// Describes a partial profile. In insert() the required createdAt comes before the optional isKid,
// although the struct declares it last, because C++ requires parameters with defaults to come at
// the end. Follow the parameter order there, not the member order here.
struct ProfilesCompanion {
    Field<QString> id;
    Field<QString> name;
    Field<QString> avatar;
    Field<bool> isKid;
    // The companion uses Field<QString> where the row uses std::optional<QString>. The field type
    // therefore looks the same for nullable and non-nullable columns; the row struct is the place
    // to see which is which.
    Field<QString> parentalPin;
    Field<bool> adultContentVisible;
    Field<qint64> createdAt;
    // Not handed out by forEachColumn, so a callable passed to it does not see this field. The
    // defaulted comparison does include it, so two companions with the same seven columns but
    // different rowid fields are unequal.
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static ProfilesCompanion insert(QString id, QString name, QString avatar, qint64 createdAt,
                                                  Field<bool> isKid = {}, Field<QString> parentalPin = {},
                                                  Field<bool> adultContentVisible = {});
    TARVO_DB_COMPANION(ProfilesCompanion)
};
// Holds no data and is used purely as a type argument: its static members tell the generic helpers
// which structs, names and columns belong together.
struct ProfilesTable {
    using Row = Profile;
    using Companion = ProfilesCompanion;
    // Written by hand as string literals, so the compiler does not notice when a struct is renamed
    // and its name here is not.
    static constexpr const char* rowClassName = "Profile";
    static constexpr const char* companionClassName = "ProfilesCompanion";
    // Agrees with the companion above, which declares a rowid field. Keep the two in step: generic
    // code that names that field can compile only for tables whose companion has it.
    static constexpr bool hasRowId = true;
    // Returns a reference, and allSchemaEntities() hands out plain pointers to the same type, so
    // callers do not own the description and must not delete it.
    [[nodiscard]] static const TableInfo& info();
    // Calls f once per column, seven times here, in declaration order. The member pointers have
    // different types, so f has to be generic, such as a lambda with auto parameters. The same f
    // object is used for all the calls and can carry state: a counter starting at 0 is 4 when
    // parentalPin arrives and ends at 7. A new column needs a row member, a companion field, a
    // line here and an entry in info().
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&Profile::id, &ProfilesCompanion::id);
        f(&Profile::name, &ProfilesCompanion::name);
        f(&Profile::avatar, &ProfilesCompanion::avatar);
        f(&Profile::isKid, &ProfilesCompanion::isKid);
        // The two sides differ in type here: a std::optional<QString> member of the row beside a
        // Field<QString> member of the companion. A callable must cope with both the optional and
        // the plain form on the row side.
        f(&Profile::parentalPin, &ProfilesCompanion::parentalPin);
        f(&Profile::adultContentVisible, &ProfilesCompanion::adultContentVisible);
        f(&Profile::createdAt, &ProfilesCompanion::createdAt);
    }
};
// Expands to the five forwarding functions for Profile, with ProfilesTable as the template
// argument. The two arguments must belong together, since the table determines which members are
// visited.
TARVO_DB_ROW_IMPL(ProfilesTable, Profile)
TARVO_DB_COMPANION_IMPL(ProfilesTable, ProfilesCompanion)

// ---- playlists ----
struct Playlist {
    QString id;
    QString name;
    QString type;
    // This and the next four members are independent optionals. Nothing in the struct ties their
    // presence to the value of type, so code reading a playlist has to check the ones it needs.
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> m3uUrl;
    std::optional<QString> epgUrl;
    bool isActive{};
    // Empty is distinct from 0, so a playlist with no recorded value can be told apart from one
    // that holds a zero.
    std::optional<qint64> lastSynced;
    qint64 createdAt{};
    qint64 position{};
    TARVO_DB_ROW(Playlist)
};
// insert() has no parameters for username, password and position. To write those columns, assign
// the fields on the companion it returns before using it; otherwise they stay absent and are not
// part of toColumns().
struct PlaylistsCompanion {
    Field<QString> id;
    Field<QString> name;
    Field<QString> type;
    Field<QString> serverUrl;
    Field<QString> username;
    Field<QString> password;
    Field<QString> m3uUrl;
    Field<QString> epgUrl;
    Field<bool> isActive;
    Field<qint64> lastSynced;
    Field<qint64> createdAt;
    Field<qint64> position;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static PlaylistsCompanion insert(QString id, QString name, QString type, qint64 createdAt,
                                                   Field<QString> serverUrl = {}, Field<QString> m3uUrl = {},
                                                   Field<QString> epgUrl = {}, Field<bool> isActive = {},
                                                   Field<qint64> lastSynced = {});
    TARVO_DB_COMPANION(PlaylistsCompanion)
};
struct PlaylistsTable {
    using Row = Playlist;
    using Companion = PlaylistsCompanion;
    static constexpr const char* rowClassName = "Playlist";
    static constexpr const char* companionClassName = "PlaylistsCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    // Makes twelve calls, from id at index 0 to position at index 11. Several neighbouring columns
    // share the same pair of types, for example username and password, so swapping their companion
    // pointers would still compile and would send one value to the other column.
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&Playlist::id, &PlaylistsCompanion::id);
        f(&Playlist::name, &PlaylistsCompanion::name);
        f(&Playlist::type, &PlaylistsCompanion::type);
        f(&Playlist::serverUrl, &PlaylistsCompanion::serverUrl);
        f(&Playlist::username, &PlaylistsCompanion::username);
        f(&Playlist::password, &PlaylistsCompanion::password);
        f(&Playlist::m3uUrl, &PlaylistsCompanion::m3uUrl);
        f(&Playlist::epgUrl, &PlaylistsCompanion::epgUrl);
        f(&Playlist::isActive, &PlaylistsCompanion::isActive);
        f(&Playlist::lastSynced, &PlaylistsCompanion::lastSynced);
        f(&Playlist::createdAt, &PlaylistsCompanion::createdAt);
        f(&Playlist::position, &PlaylistsCompanion::position);
    }
};
TARVO_DB_ROW_IMPL(PlaylistsTable, Playlist)
TARVO_DB_COMPANION_IMPL(PlaylistsTable, PlaylistsCompanion)

// ---- favourites ----
struct Favourite {
    // The row has no id of its own. It refers to its item through contentType, contentId and
    // playlistId together with profileId, so contentId alone should not be treated as naming one
    // favourite.
    QString profileId;
    QString contentType;
    QString contentId;
    QString playlistId;
    qint64 addedAt{};
    bool isAdult{};
    // From here to categoryId the row carries its own optional details of the item, so they can be
    // read from the favourite without another table. Each may be empty separately.
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> year;
    std::optional<QString> containerExt;
    std::optional<QString> categoryId;
    qint64 position{};
    TARVO_DB_ROW(Favourite)
};
// Five columns are required by insert(), ending with addedAt; the remaining seven can follow as
// optional arguments. Among those, title to categoryId are five neighbouring Field<QString>
// parameters, so a wrong order is not caught by the compiler.
struct FavouritesCompanion {
    Field<QString> profileId;
    Field<QString> contentType;
    Field<QString> contentId;
    Field<QString> playlistId;
    Field<qint64> addedAt;
    Field<bool> isAdult;
    Field<QString> title;
    Field<QString> imageUrl;
    Field<QString> year;
    Field<QString> containerExt;
    Field<QString> categoryId;
    Field<qint64> position;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static FavouritesCompanion insert(QString profileId, QString contentType, QString contentId,
                                                    QString playlistId, qint64 addedAt, Field<bool> isAdult = {},
                                                    Field<QString> title = {}, Field<QString> imageUrl = {},
                                                    Field<QString> year = {}, Field<QString> containerExt = {},
                                                    Field<QString> categoryId = {}, Field<qint64> position = {});
    TARVO_DB_COMPANION(FavouritesCompanion)
};
struct FavouritesTable {
    using Row = Favourite;
    using Companion = FavouritesCompanion;
    static constexpr const char* rowClassName = "Favourite";
    static constexpr const char* companionClassName = "FavouritesCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    // Visits twelve columns with position last, at index 11. MediaGroupMember shares many of these
    // names but places position before title, so the list cannot be copied between the two tables
    // unchanged.
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&Favourite::profileId, &FavouritesCompanion::profileId);
        f(&Favourite::contentType, &FavouritesCompanion::contentType);
        f(&Favourite::contentId, &FavouritesCompanion::contentId);
        f(&Favourite::playlistId, &FavouritesCompanion::playlistId);
        f(&Favourite::addedAt, &FavouritesCompanion::addedAt);
        f(&Favourite::isAdult, &FavouritesCompanion::isAdult);
        f(&Favourite::title, &FavouritesCompanion::title);
        f(&Favourite::imageUrl, &FavouritesCompanion::imageUrl);
        f(&Favourite::year, &FavouritesCompanion::year);
        f(&Favourite::containerExt, &FavouritesCompanion::containerExt);
        f(&Favourite::categoryId, &FavouritesCompanion::categoryId);
        f(&Favourite::position, &FavouritesCompanion::position);
    }
};
TARVO_DB_ROW_IMPL(FavouritesTable, Favourite)
TARVO_DB_COMPANION_IMPL(FavouritesTable, FavouritesCompanion)

// ---- media_groups ----
struct MediaGroup {
    QString id;
    QString profileId;
    QString contentType;
    QString name;
    // Position precedes createdAt in the row, and both are qint64, so positional initialisation
    // with the two exchanged compiles without complaint.
    qint64 position{};
    qint64 createdAt{};
    TARVO_DB_ROW(MediaGroup)
};
// insert() takes createdAt before position, the reverse of the member order, because createdAt is
// required and position is optional. Passing them in struct order would put a position where the
// creation time belongs.
struct MediaGroupsCompanion {
    Field<QString> id;
    Field<QString> profileId;
    Field<QString> contentType;
    Field<QString> name;
    Field<qint64> position;
    Field<qint64> createdAt;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static MediaGroupsCompanion insert(QString id, QString profileId, QString contentType, QString name,
                                                     qint64 createdAt, Field<qint64> position = {});
    TARVO_DB_COMPANION(MediaGroupsCompanion)
};
struct MediaGroupsTable {
    using Row = MediaGroup;
    using Companion = MediaGroupsCompanion;
    static constexpr const char* rowClassName = "MediaGroup";
    static constexpr const char* companionClassName = "MediaGroupsCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&MediaGroup::id, &MediaGroupsCompanion::id);
        f(&MediaGroup::profileId, &MediaGroupsCompanion::profileId);
        f(&MediaGroup::contentType, &MediaGroupsCompanion::contentType);
        f(&MediaGroup::name, &MediaGroupsCompanion::name);
        f(&MediaGroup::position, &MediaGroupsCompanion::position);
        f(&MediaGroup::createdAt, &MediaGroupsCompanion::createdAt);
    }
};
TARVO_DB_ROW_IMPL(MediaGroupsTable, MediaGroup)
TARVO_DB_COMPANION_IMPL(MediaGroupsTable, MediaGroupsCompanion)

// ---- media_group_members ----
struct MediaGroupMember {
    // Links the member to a group by that group's QString id. The row has no profileId or
    // contentType; those are members of MediaGroup, so code holding only a member must go through
    // the group to learn them.
    QString groupId;
    QString contentId;
    QString playlistId;
    qint64 addedAt{};
    bool isAdult{};
    qint64 position{};
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> year;
    std::optional<QString> containerExt;
    std::optional<QString> categoryId;
    TARVO_DB_ROW(MediaGroupMember)
};
// For insert(), groupId, contentId and playlistId are three QString arguments in a row, so the
// compiler cannot detect an exchange. The seven columns after addedAt may be left absent.
struct MediaGroupMembersCompanion {
    Field<QString> groupId;
    Field<QString> contentId;
    Field<QString> playlistId;
    Field<qint64> addedAt;
    Field<bool> isAdult;
    Field<qint64> position;
    Field<QString> title;
    Field<QString> imageUrl;
    Field<QString> year;
    Field<QString> containerExt;
    Field<QString> categoryId;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static MediaGroupMembersCompanion insert(QString groupId, QString contentId, QString playlistId,
                                                           qint64 addedAt, Field<bool> isAdult = {},
                                                           Field<qint64> position = {}, Field<QString> title = {},
                                                           Field<QString> imageUrl = {}, Field<QString> year = {},
                                                           Field<QString> containerExt = {},
                                                           Field<QString> categoryId = {});
    TARVO_DB_COMPANION(MediaGroupMembersCompanion)
};
struct MediaGroupMembersTable {
    using Row = MediaGroupMember;
    using Companion = MediaGroupMembersCompanion;
    static constexpr const char* rowClassName = "MediaGroupMember";
    static constexpr const char* companionClassName = "MediaGroupMembersCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    // Eleven calls, with position at index 5 and the optional text columns from index 6 to 10.
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&MediaGroupMember::groupId, &MediaGroupMembersCompanion::groupId);
        f(&MediaGroupMember::contentId, &MediaGroupMembersCompanion::contentId);
        f(&MediaGroupMember::playlistId, &MediaGroupMembersCompanion::playlistId);
        f(&MediaGroupMember::addedAt, &MediaGroupMembersCompanion::addedAt);
        f(&MediaGroupMember::isAdult, &MediaGroupMembersCompanion::isAdult);
        f(&MediaGroupMember::position, &MediaGroupMembersCompanion::position);
        f(&MediaGroupMember::title, &MediaGroupMembersCompanion::title);
        f(&MediaGroupMember::imageUrl, &MediaGroupMembersCompanion::imageUrl);
        f(&MediaGroupMember::year, &MediaGroupMembersCompanion::year);
        f(&MediaGroupMember::containerExt, &MediaGroupMembersCompanion::containerExt);
        f(&MediaGroupMember::categoryId, &MediaGroupMembersCompanion::categoryId);
    }
};
TARVO_DB_ROW_IMPL(MediaGroupMembersTable, MediaGroupMember)
TARVO_DB_COMPANION_IMPL(MediaGroupMembersTable, MediaGroupMembersCompanion)

// ---- watch_history ----
struct WatchHistoryData {
    QString profileId;
    QString contentType;
    QString contentId;
    // Sits between contentId and playlistId, although it is the only optional one among the
    // identifiers. Keep it at index 3, where forEachColumn also reports it.
    std::optional<QString> seriesId;
    QString playlistId;
    qint64 positionSeconds{};
    // Empty means that no duration is held, which differs from a duration of 0. Code that relates
    // positionSeconds to it has to handle both cases before dividing.
    std::optional<qint64> durationSeconds;
    qint64 watchedAt{};
    bool completed{};
    bool isAdult{};
    // These optional texts resemble those in Favourite, but containerExt comes before year here
    // and after it there. Both are std::optional<QString>, so mixing up the order compiles.
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> containerExt;
    std::optional<QString> year;
    std::optional<QString> categoryId;
    std::optional<QString> episodeLabel;
    TARVO_DB_ROW(WatchHistoryData)
};
// The one table here without a companion struct. Its Row still has the full set of row methods,
// including toColumns(), but there is no partial form with absent fields.
struct WatchHistoryTable {
    using Row = WatchHistoryData;
    using Companion = void;
    static constexpr const char* rowClassName = "WatchHistoryData";
    static constexpr const char* companionClassName = "";
    static constexpr bool hasRowId = false;
    [[nodiscard]] static const TableInfo& info();
    // Passes nullptr as the second argument for each of the sixteen columns, since no companion
    // member exists to point to. A callable meant to work with this table too must accept
    // std::nullptr_t there and must not apply the pointer to an object without checking its type.
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&WatchHistoryData::profileId, nullptr);
        f(&WatchHistoryData::contentType, nullptr);
        f(&WatchHistoryData::contentId, nullptr);
        f(&WatchHistoryData::seriesId, nullptr);
        f(&WatchHistoryData::playlistId, nullptr);
        f(&WatchHistoryData::positionSeconds, nullptr);
        f(&WatchHistoryData::durationSeconds, nullptr);
        f(&WatchHistoryData::watchedAt, nullptr);
        f(&WatchHistoryData::completed, nullptr);
        f(&WatchHistoryData::isAdult, nullptr);
        f(&WatchHistoryData::title, nullptr);
        f(&WatchHistoryData::imageUrl, nullptr);
        f(&WatchHistoryData::containerExt, nullptr);
        f(&WatchHistoryData::year, nullptr);
        f(&WatchHistoryData::categoryId, nullptr);
        f(&WatchHistoryData::episodeLabel, nullptr);
    }
};
// Only the row macro is expanded. Adding the companion macro would not compile while Companion is
// void.
TARVO_DB_ROW_IMPL(WatchHistoryTable, WatchHistoryData)

// ---- epg_entries ----
struct EpgEntry {
    // The row records a channel and a time span, but no id and no playlistId, so an entry alone
    // does not tell which playlist or source it came from.
    QString channelId;
    qint64 startTime{};
    qint64 endTime{};
    QString title;
    std::optional<QString> description;
    TARVO_DB_ROW(EpgEntry)
};
// startTime and endTime are adjacent qint64 arguments of insert(), and nothing in this struct
// checks that the end is later than the start. Callers have to pass them in that order.
struct EpgEntriesCompanion {
    Field<QString> channelId;
    Field<qint64> startTime;
    Field<qint64> endTime;
    Field<QString> title;
    Field<QString> description;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static EpgEntriesCompanion insert(QString channelId, qint64 startTime, qint64 endTime, QString title,
                                                    Field<QString> description = {});
    TARVO_DB_COMPANION(EpgEntriesCompanion)
};
struct EpgEntriesTable {
    using Row = EpgEntry;
    using Companion = EpgEntriesCompanion;
    static constexpr const char* rowClassName = "EpgEntry";
    static constexpr const char* companionClassName = "EpgEntriesCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    // Five calls, with description last at index 4 as the only nullable column of this table.
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&EpgEntry::channelId, &EpgEntriesCompanion::channelId);
        f(&EpgEntry::startTime, &EpgEntriesCompanion::startTime);
        f(&EpgEntry::endTime, &EpgEntriesCompanion::endTime);
        f(&EpgEntry::title, &EpgEntriesCompanion::title);
        f(&EpgEntry::description, &EpgEntriesCompanion::description);
    }
};
TARVO_DB_ROW_IMPL(EpgEntriesTable, EpgEntry)
TARVO_DB_COMPANION_IMPL(EpgEntriesTable, EpgEntriesCompanion)

// ---- epg_sources ----
struct EpgSource {
    QString id;
    QString playlistId;
    QString url;
    QString label;
    bool enabled{};
    // The last three members describe a fetch and start out empty. They are separate optionals, so
    // the type allows an error text together with a time and a count; do not infer one from
    // another.
    std::optional<qint64> lastFetchedAt;
    // A stored 0 and an empty value are different: the first is a count, the second says that none
    // is held.
    std::optional<qint64> lastCount;
    std::optional<QString> lastError;
    TARVO_DB_ROW(EpgSource)
};
// insert() accepts just the four identifying texts. The fields enabled, lastFetchedAt, lastCount
// and lastError start absent and are set by assigning to the returned companion, for example when
// updating the outcome of a fetch.
struct EpgSourcesCompanion {
    Field<QString> id;
    Field<QString> playlistId;
    Field<QString> url;
    Field<QString> label;
    Field<bool> enabled;
    Field<qint64> lastFetchedAt;
    Field<qint64> lastCount;
    Field<QString> lastError;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static EpgSourcesCompanion insert(QString id, QString playlistId, QString url, QString label);
    TARVO_DB_COMPANION(EpgSourcesCompanion)
};
struct EpgSourcesTable {
    using Row = EpgSource;
    using Companion = EpgSourcesCompanion;
    static constexpr const char* rowClassName = "EpgSource";
    static constexpr const char* companionClassName = "EpgSourcesCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&EpgSource::id, &EpgSourcesCompanion::id);
        f(&EpgSource::playlistId, &EpgSourcesCompanion::playlistId);
        f(&EpgSource::url, &EpgSourcesCompanion::url);
        f(&EpgSource::label, &EpgSourcesCompanion::label);
        f(&EpgSource::enabled, &EpgSourcesCompanion::enabled);
        f(&EpgSource::lastFetchedAt, &EpgSourcesCompanion::lastFetchedAt);
        f(&EpgSource::lastCount, &EpgSourcesCompanion::lastCount);
        f(&EpgSource::lastError, &EpgSourcesCompanion::lastError);
    }
};
TARVO_DB_ROW_IMPL(EpgSourcesTable, EpgSource)
TARVO_DB_COMPANION_IMPL(EpgSourcesTable, EpgSourcesCompanion)

// ---- reminders ----
struct Reminder {
    // Keeps its own copy of channelId, startTime and title instead of a reference to an EpgEntry,
    // which has no id member to refer to. A reminder can thus be read without the programme row,
    // but a later change to that row does not alter these members.
    QString id;
    QString profileId;
    QString channelId;
    qint64 startTime{};
    QString title;
    TARVO_DB_ROW(Reminder)
};
// All five columns are required by insert(), so a companion built that way has only rowid absent.
// Build one field by field instead when changing a single column, such as startTime.
struct RemindersCompanion {
    Field<QString> id;
    Field<QString> profileId;
    Field<QString> channelId;
    Field<qint64> startTime;
    Field<QString> title;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static RemindersCompanion insert(QString id, QString profileId, QString channelId, qint64 startTime,
                                                   QString title);
    TARVO_DB_COMPANION(RemindersCompanion)
};
struct RemindersTable {
    using Row = Reminder;
    using Companion = RemindersCompanion;
    static constexpr const char* rowClassName = "Reminder";
    static constexpr const char* companionClassName = "RemindersCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&Reminder::id, &RemindersCompanion::id);
        f(&Reminder::profileId, &RemindersCompanion::profileId);
        f(&Reminder::channelId, &RemindersCompanion::channelId);
        f(&Reminder::startTime, &RemindersCompanion::startTime);
        f(&Reminder::title, &RemindersCompanion::title);
    }
};
TARVO_DB_ROW_IMPL(RemindersTable, Reminder)
TARVO_DB_COMPANION_IMPL(RemindersTable, RemindersCompanion)

// ---- content_cache ----
struct ContentCacheData {
    QString cacheKey;
    // Plain text as far as this struct is concerned: no column states its format, so writer and
    // reader of a given cacheKey must agree on it.
    QString payload;
    // There is no expiry column. Whether an entry is still fresh has to be worked out by the
    // reader from this value.
    qint64 cachedAt{};
    TARVO_DB_ROW(ContentCacheData)
};
struct ContentCacheCompanion {
    Field<QString> cacheKey;
    Field<QString> payload;
    Field<qint64> cachedAt;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static ContentCacheCompanion insert(QString cacheKey, QString payload, qint64 cachedAt);
    TARVO_DB_COMPANION(ContentCacheCompanion)
};
struct ContentCacheTable {
    using Row = ContentCacheData;
    using Companion = ContentCacheCompanion;
    static constexpr const char* rowClassName = "ContentCacheData";
    static constexpr const char* companionClassName = "ContentCacheCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&ContentCacheData::cacheKey, &ContentCacheCompanion::cacheKey);
        f(&ContentCacheData::payload, &ContentCacheCompanion::payload);
        f(&ContentCacheData::cachedAt, &ContentCacheCompanion::cachedAt);
    }
};
TARVO_DB_ROW_IMPL(ContentCacheTable, ContentCacheData)
TARVO_DB_COMPANION_IMPL(ContentCacheTable, ContentCacheCompanion)

// ---- app_settings ----
struct AppSetting {
    // An integer, unlike the QString ids of the other tables that have one. A default-constructed
    // row holds 0 here, so set it explicitly before writing a full row.
    qint64 id{};
    // Empty when no profile is selected. The value is a bare id, and the struct itself does not
    // guarantee that a matching Profile exists.
    std::optional<QString> currentProfileId;
    std::optional<QString> currentPlaylistId;
    QString theme;
    std::optional<QString> externalPlayer;
    bool showStreamStats{};
    bool subtitlesEnabled{};
    TARVO_DB_ROW(AppSetting)
};
// insert() takes no arguments because no column is required; it gives a companion with every field
// absent. Set just the fields that should be written: assigning theme alone leaves the other six
// columns out of toColumns().
struct AppSettingsCompanion {
    Field<qint64> id;
    Field<QString> currentProfileId;
    Field<QString> currentPlaylistId;
    Field<QString> theme;
    Field<QString> externalPlayer;
    Field<bool> showStreamStats;
    Field<bool> subtitlesEnabled;
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static AppSettingsCompanion insert();
    TARVO_DB_COMPANION(AppSettingsCompanion)
};
struct AppSettingsTable {
    using Row = AppSetting;
    using Companion = AppSettingsCompanion;
    static constexpr const char* rowClassName = "AppSetting";
    static constexpr const char* companionClassName = "AppSettingsCompanion";
    // False, and accordingly AppSettingsCompanion declares no rowid field, unlike the companions
    // of the tables where this is true.
    static constexpr bool hasRowId = false;
    [[nodiscard]] static const TableInfo& info();
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&AppSetting::id, &AppSettingsCompanion::id);
        f(&AppSetting::currentProfileId, &AppSettingsCompanion::currentProfileId);
        f(&AppSetting::currentPlaylistId, &AppSettingsCompanion::currentPlaylistId);
        f(&AppSetting::theme, &AppSettingsCompanion::theme);
        f(&AppSetting::externalPlayer, &AppSettingsCompanion::externalPlayer);
        f(&AppSetting::showStreamStats, &AppSettingsCompanion::showStreamStats);
        f(&AppSetting::subtitlesEnabled, &AppSettingsCompanion::subtitlesEnabled);
    }
};
TARVO_DB_ROW_IMPL(AppSettingsTable, AppSetting)
TARVO_DB_COMPANION_IMPL(AppSettingsTable, AppSettingsCompanion)

// ---- channel_order ----
struct ChannelOrderData {
    // An item's place is stored with playlistId, kind and categoryId beside it, so the same itemId
    // can have a different position in another category. Compare positions only between rows that
    // agree on these three.
    QString playlistId;
    QString kind;
    QString categoryId;
    QString itemId;
    qint64 position{};
    TARVO_DB_ROW(ChannelOrderData)
};
// Here position is a required argument of insert(), whereas favourites and media group tables let
// it be absent. The four texts before it share one type, so their order needs care.
struct ChannelOrderCompanion {
    Field<QString> playlistId;
    Field<QString> kind;
    Field<QString> categoryId;
    Field<QString> itemId;
    Field<qint64> position;
    Field<qint64> rowid; // never written by this system
    // Insert form: the required columns as arguments, every other field absent unless given.
    [[nodiscard]] static ChannelOrderCompanion insert(QString playlistId, QString kind, QString categoryId,
                                                      QString itemId, qint64 position);
    TARVO_DB_COMPANION(ChannelOrderCompanion)
};
struct ChannelOrderTable {
    using Row = ChannelOrderData;
    using Companion = ChannelOrderCompanion;
    static constexpr const char* rowClassName = "ChannelOrderData";
    static constexpr const char* companionClassName = "ChannelOrderCompanion";
    static constexpr bool hasRowId = true;
    [[nodiscard]] static const TableInfo& info();
    // Five calls, none of them with an optional row member, so each value is always present in a
    // row of this table.
    template <typename F>
    static void forEachColumn(F&& f) {
        f(&ChannelOrderData::playlistId, &ChannelOrderCompanion::playlistId);
        f(&ChannelOrderData::kind, &ChannelOrderCompanion::kind);
        f(&ChannelOrderData::categoryId, &ChannelOrderCompanion::categoryId);
        f(&ChannelOrderData::itemId, &ChannelOrderCompanion::itemId);
        f(&ChannelOrderData::position, &ChannelOrderCompanion::position);
    }
};
// A further table follows the same pattern as this last section and also has to be added to the
// list returned by allSchemaEntities() below, at a place that suits the creation order.
TARVO_DB_ROW_IMPL(ChannelOrderTable, ChannelOrderData)
TARVO_DB_COMPANION_IMPL(ChannelOrderTable, ChannelOrderCompanion)

// The schema registry: the twelve table descriptions in creation order.
[[nodiscard]] const std::vector<const TableInfo*>& allSchemaEntities();

} // namespace tarvo::db
