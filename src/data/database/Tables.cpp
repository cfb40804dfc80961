/*
 * Defines the database schema: a TableInfo for each table and, beside most of them, an insert()
 * that builds the companion for a new row. The generic code in TableLayer.h pairs columns with
 * struct members by position, so each column list must keep the order of its table's
 * forEachColumn. insert() only fills fields; checks come later, in TableInfo::validate(), and no
 * SQL runs here. Each info() builds its description on the first call and then returns the same
 * object, and allSchemaEntities() collects pointers to these objects.
 */
#include "data/database/Tables.h"

namespace tarvo::db {

// The plain parameters are the columns that are NOT NULL without a default, so a caller cannot
// leave them out. Nothing is checked here: an empty name is accepted into the companion and
// refused only when validate() finds length 0 below the minimum of 1.
ProfilesCompanion ProfilesCompanion::insert(QString id, QString name, QString avatar, qint64 createdAt,
                                            Field<bool> isKid, Field<QString> parentalPin,
                                            Field<bool> adultContentVisible) {
    ProfilesCompanion c;
    // Assigning a plain value makes the field present through Field's value constructor, even when
    // the string is empty.
    c.id = std::move(id);
    c.name = std::move(name);
    c.avatar = std::move(avatar);
    c.createdAt = std::move(createdAt);
    // A Field parameter brings its own state along. An absent isKid is left out of the INSERT and
    // takes the default 0, while a present NULL is reported as a Null failure, because the column
    // is NOT NULL.
    c.isKid = std::move(isKid);
    c.parentalPin = std::move(parentalPin);
    c.adultContentVisible = std::move(adultContentVisible);
    return c;
}
// The name must hold 1 to 20 UTF-16 units, so an emoji stored as a surrogate pair counts as two.
// validate() keeps this bound; createSql() does not write it into the table, so SQL run without
// validate() is not held to it.
const TableInfo& ProfilesTable::info() {
    // Each entry fills ColumnDef in member order: SQL name, field name, type, nullable, default,
    // minimum length, maximum length, alias. The alias stays empty because the TableInfo
    // constructor sets it. A local static is initialised once, even when several threads call at
    // the same time, so references to the table stay valid until program exit.
    static const TableInfo table(
        QStringLiteral("profiles"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("name"), QStringLiteral("name"), ColumnType::Text, false, {}, 1, 20, {}},
            {QStringLiteral("avatar"), QStringLiteral("avatar"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("is_kid"),
             QStringLiteral("isKid"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("parental_pin"), QStringLiteral("parentalPin"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("adult_content_visible"),
             QStringLiteral("adultContentVisible"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("created_at"), QStringLiteral("createdAt"), ColumnType::Integer, false, {}, -1, -1, {}},
        },
        {QStringLiteral("id")});
    return table;
}

// The username, password and position columns have no parameter, so a caller that needs them sets
// them on the returned companion. Left absent, the first two are stored as NULL and position takes
// its default 0. The three leading strings share one type, so the compiler does not notice if they
// are swapped.
PlaylistsCompanion PlaylistsCompanion::insert(QString id, QString name, QString type, qint64 createdAt,
                                              Field<QString> serverUrl, Field<QString> m3uUrl, Field<QString> epgUrl,
                                              Field<bool> isActive, Field<qint64> lastSynced) {
    PlaylistsCompanion c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.type = std::move(type);
    c.createdAt = std::move(createdAt);
    c.serverUrl = std::move(serverUrl);
    c.m3uUrl = std::move(m3uUrl);
    c.epgUrl = std::move(epgUrl);
    c.isActive = std::move(isActive);
    c.lastSynced = std::move(lastSynced);
    return c;
}
// The type column takes any text, since it has neither length bounds nor a CHECK. The table also
// puts no limit on how many rows have is_active set to 1; code that wants a single active playlist
// has to clear the others itself. Two playlists may share a name, because only id is the key.
const TableInfo& PlaylistsTable::info() {
    static const TableInfo table(
        QStringLiteral("playlists"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("name"), QStringLiteral("name"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("type"), QStringLiteral("type"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("server_url"), QStringLiteral("serverUrl"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("username"), QStringLiteral("username"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("password"), QStringLiteral("password"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("m3u_url"), QStringLiteral("m3uUrl"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("epg_url"), QStringLiteral("epgUrl"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("is_active"),
             QStringLiteral("isActive"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("last_synced"), QStringLiteral("lastSynced"), ColumnType::Integer, true, {}, -1, -1, {}},
            {QStringLiteral("created_at"), QStringLiteral("createdAt"), ColumnType::Integer, false, {}, -1, -1, {}},
            {QStringLiteral("position"),
             QStringLiteral("position"),
             ColumnType::Integer,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
        },
        {QStringLiteral("id")});
    return table;
}

// The first four strings together form the primary key, and a swapped pair still compiles but
// gives a different key. Fields are assigned by name, so the parameter order need not match the
// column order, where is_adult and title also follow added_at.
FavouritesCompanion FavouritesCompanion::insert(QString profileId, QString contentType, QString contentId,
                                                QString playlistId, qint64 addedAt, Field<bool> isAdult,
                                                Field<QString> title, Field<QString> imageUrl, Field<QString> year,
                                                Field<QString> containerExt, Field<QString> categoryId,
                                                Field<qint64> position) {
    FavouritesCompanion c;
    c.profileId = std::move(profileId);
    c.contentType = std::move(contentType);
    c.contentId = std::move(contentId);
    c.playlistId = std::move(playlistId);
    c.addedAt = std::move(addedAt);
    c.isAdult = std::move(isAdult);
    c.title = std::move(title);
    c.imageUrl = std::move(imageUrl);
    c.year = std::move(year);
    c.containerExt = std::move(containerExt);
    c.categoryId = std::move(categoryId);
    c.position = std::move(position);
    return c;
}
// The key has four columns, so the same content can be saved once per profile and once per
// playlist, but a second plain insert of the same four values fails. createSql() therefore ends
// the statement with PRIMARY KEY ("profile_id", "content_type", "content_id", "playlist_id"). The
// title, image and similar columns are nullable, so a row is accepted without them.
const TableInfo& FavouritesTable::info() {
    static const TableInfo table(
        QStringLiteral("favourites"),
        {
            {QStringLiteral("profile_id"), QStringLiteral("profileId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("content_type"), QStringLiteral("contentType"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("content_id"), QStringLiteral("contentId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("playlist_id"), QStringLiteral("playlistId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("added_at"), QStringLiteral("addedAt"), ColumnType::Integer, false, {}, -1, -1, {}},
            {QStringLiteral("is_adult"),
             QStringLiteral("isAdult"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("title"), QStringLiteral("title"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("image_url"), QStringLiteral("imageUrl"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("year"), QStringLiteral("year"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("container_ext"), QStringLiteral("containerExt"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("category_id"), QStringLiteral("categoryId"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("position"),
             QStringLiteral("position"),
             ColumnType::Integer,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
        },
        {QStringLiteral("profile_id"), QStringLiteral("content_type"), QStringLiteral("content_id"),
         QStringLiteral("playlist_id")});
    return table;
}

// An absent position gives the new group 0, the same as other groups added that way, so a caller
// that needs a definite order must pass one.
MediaGroupsCompanion MediaGroupsCompanion::insert(QString id, QString profileId, QString contentType, QString name,
                                                  qint64 createdAt, Field<qint64> position) {
    MediaGroupsCompanion c;
    c.id = std::move(id);
    c.profileId = std::move(profileId);
    c.contentType = std::move(contentType);
    c.name = std::move(name);
    c.createdAt = std::move(createdAt);
    c.position = std::move(position);
    return c;
}
// The name is limited to 1 to 30 UTF-16 units, against 20 for a profile: 30 passes and 31 is a
// Length failure. The key is id alone, so one profile may hold two groups with the same name and
// content type.
const TableInfo& MediaGroupsTable::info() {
    static const TableInfo table(
        QStringLiteral("media_groups"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("profile_id"), QStringLiteral("profileId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("content_type"), QStringLiteral("contentType"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("name"), QStringLiteral("name"), ColumnType::Text, false, {}, 1, 30, {}},
            {QStringLiteral("position"),
             QStringLiteral("position"),
             ColumnType::Integer,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("created_at"), QStringLiteral("createdAt"), ColumnType::Integer, false, {}, -1, -1, {}},
        },
        {QStringLiteral("id")});
    return table;
}

// Here position is the sixth parameter, before title, while in FavouritesCompanion::insert() it
// comes last. The content type is not asked for, because the table has no such column; it is
// stored on the group in media_groups.
MediaGroupMembersCompanion MediaGroupMembersCompanion::insert(QString groupId, QString contentId, QString playlistId,
                                                              qint64 addedAt, Field<bool> isAdult,
                                                              Field<qint64> position, Field<QString> title,
                                                              Field<QString> imageUrl, Field<QString> year,
                                                              Field<QString> containerExt, Field<QString> categoryId) {
    MediaGroupMembersCompanion c;
    c.groupId = std::move(groupId);
    c.contentId = std::move(contentId);
    c.playlistId = std::move(playlistId);
    c.addedAt = std::move(addedAt);
    c.isAdult = std::move(isAdult);
    c.position = std::move(position);
    c.title = std::move(title);
    c.imageUrl = std::move(imageUrl);
    c.year = std::move(year);
    c.containerExt = std::move(containerExt);
    c.categoryId = std::move(categoryId);
    return c;
}
// The key joins group, content and playlist, so an item can belong to several groups but only once
// to each for a given playlist. group_id is plain text: createSql() writes no foreign key, so
// deleting a group does not remove its members by itself.
const TableInfo& MediaGroupMembersTable::info() {
    static const TableInfo table(
        QStringLiteral("media_group_members"),
        {
            {QStringLiteral("group_id"), QStringLiteral("groupId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("content_id"), QStringLiteral("contentId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("playlist_id"), QStringLiteral("playlistId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("added_at"), QStringLiteral("addedAt"), ColumnType::Integer, false, {}, -1, -1, {}},
            {QStringLiteral("is_adult"),
             QStringLiteral("isAdult"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("position"),
             QStringLiteral("position"),
             ColumnType::Integer,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("title"), QStringLiteral("title"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("image_url"), QStringLiteral("imageUrl"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("year"), QStringLiteral("year"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("container_ext"), QStringLiteral("containerExt"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("category_id"), QStringLiteral("categoryId"), ColumnType::Text, true, {}, -1, -1, {}},
        },
        {QStringLiteral("group_id"), QStringLiteral("content_id"), QStringLiteral("playlist_id")});
    return table;
}

// Shares its four key columns with favourites, so there is one row per profile and item in a
// playlist, and a later viewing has to update or upsert that row. series_id is nullable and stays
// outside the key. An insert must supply the four key columns, position_seconds and watched_at;
// duration_seconds may be NULL, and completed and is_adult fall back to 0.
const TableInfo& WatchHistoryTable::info() {
    static const TableInfo table(
        QStringLiteral("watch_history"),
        {
            {QStringLiteral("profile_id"), QStringLiteral("profileId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("content_type"), QStringLiteral("contentType"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("content_id"), QStringLiteral("contentId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("series_id"), QStringLiteral("seriesId"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("playlist_id"), QStringLiteral("playlistId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("position_seconds"),
             QStringLiteral("positionSeconds"),
             ColumnType::Integer,
             false,
             {},
             -1,
             -1,
             {}},
            {QStringLiteral("duration_seconds"),
             QStringLiteral("durationSeconds"),
             ColumnType::Integer,
             true,
             {},
             -1,
             -1,
             {}},
            {QStringLiteral("watched_at"), QStringLiteral("watchedAt"), ColumnType::Integer, false, {}, -1, -1, {}},
            {QStringLiteral("completed"),
             QStringLiteral("completed"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("is_adult"),
             QStringLiteral("isAdult"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("title"), QStringLiteral("title"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("image_url"), QStringLiteral("imageUrl"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("container_ext"), QStringLiteral("containerExt"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("year"), QStringLiteral("year"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("category_id"), QStringLiteral("categoryId"), ColumnType::Text, true, {}, -1, -1, {}},
            {QStringLiteral("episode_label"), QStringLiteral("episodeLabel"), ColumnType::Text, true, {}, -1, -1, {}},
        },
        {QStringLiteral("profile_id"), QStringLiteral("content_type"), QStringLiteral("content_id"),
         QStringLiteral("playlist_id")});
    return table;
}

// startTime and endTime are neighbouring integers, so swapping them compiles and also passes
// validate(), which checks each column by itself and does not compare the two.
EpgEntriesCompanion EpgEntriesCompanion::insert(QString channelId, qint64 startTime, qint64 endTime, QString title,
                                                Field<QString> description) {
    EpgEntriesCompanion c;
    c.channelId = std::move(channelId);
    c.startTime = std::move(startTime);
    c.endTime = std::move(endTime);
    c.title = std::move(title);
    c.description = std::move(description);
    return c;
}
// The key is channel and start time, so a second entry for the same channel and start clashes even
// if its title or end differs. Entries that overlap but start at different times are accepted. The
// key holds no playlist, so channel_id alone must tell channels apart. The title is required here,
// although it is nullable in favourites and watch_history.
const TableInfo& EpgEntriesTable::info() {
    static const TableInfo table(
        QStringLiteral("epg_entries"),
        {
            {QStringLiteral("channel_id"), QStringLiteral("channelId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("start_time"), QStringLiteral("startTime"), ColumnType::Integer, false, {}, -1, -1, {}},
            {QStringLiteral("end_time"), QStringLiteral("endTime"), ColumnType::Integer, false, {}, -1, -1, {}},
            {QStringLiteral("title"), QStringLiteral("title"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("description"), QStringLiteral("description"), ColumnType::Text, true, {}, -1, -1, {}},
        },
        {QStringLiteral("channel_id"), QStringLiteral("start_time")});
    return table;
}

// The enabled flag and the last_* columns are left absent, so a new source starts enabled, with
// NULL for its last fetch time, count and error.
EpgSourcesCompanion EpgSourcesCompanion::insert(QString id, QString playlistId, QString url, QString label) {
    EpgSourcesCompanion c;
    c.id = std::move(id);
    c.playlistId = std::move(playlistId);
    c.url = std::move(url);
    c.label = std::move(label);
    return c;
}
// enabled is the one boolean in this schema whose default is 1; the others start at 0. The last_*
// columns are nullable without a default, so NULL can mark a source with no recorded fetch,
// distinct from a last_count of 0.
const TableInfo& EpgSourcesTable::info() {
    static const TableInfo table(
        QStringLiteral("epg_sources"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("playlist_id"), QStringLiteral("playlistId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("url"), QStringLiteral("url"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("label"), QStringLiteral("label"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("enabled"),
             QStringLiteral("enabled"),
             ColumnType::Boolean,
             false,
             QStringLiteral("1"),
             -1,
             -1,
             {}},
            {QStringLiteral("last_fetched_at"),
             QStringLiteral("lastFetchedAt"),
             ColumnType::Integer,
             true,
             {},
             -1,
             -1,
             {}},
            {QStringLiteral("last_count"), QStringLiteral("lastCount"), ColumnType::Integer, true, {}, -1, -1, {}},
            {QStringLiteral("last_error"), QStringLiteral("lastError"), ColumnType::Text, true, {}, -1, -1, {}},
        },
        {QStringLiteral("id")});
    return table;
}

// Has a parameter for each column of the table, since all five are NOT NULL without a default;
// leaving one absent would give a Missing failure on insert.
RemindersCompanion RemindersCompanion::insert(QString id, QString profileId, QString channelId, qint64 startTime,
                                              QString title) {
    RemindersCompanion c;
    c.id = std::move(id);
    c.profileId = std::move(profileId);
    c.channelId = std::move(channelId);
    c.startTime = std::move(startTime);
    c.title = std::move(title);
    return c;
}
// Only id is unique, so the table accepts two reminders for the same profile, channel and start
// time when their ids differ. A caller that wants one reminder per programme must look for an
// existing row or derive the id from those values.
const TableInfo& RemindersTable::info() {
    static const TableInfo table(
        QStringLiteral("reminders"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("profile_id"), QStringLiteral("profileId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("channel_id"), QStringLiteral("channelId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("start_time"), QStringLiteral("startTime"), ColumnType::Integer, false, {}, -1, -1, {}},
            {QStringLiteral("title"), QStringLiteral("title"), ColumnType::Text, false, {}, -1, -1, {}},
        },
        {QStringLiteral("id")});
    return table;
}

// All three columns are required. An empty payload still counts as given and passes validate(),
// because the column has no minimum length.
ContentCacheCompanion ContentCacheCompanion::insert(QString cacheKey, QString payload, qint64 cachedAt) {
    ContentCacheCompanion c;
    c.cacheKey = std::move(cacheKey);
    c.payload = std::move(payload);
    c.cachedAt = std::move(cachedAt);
    return c;
}
// There is one row per cache_key, so refreshing an entry means replacing or updating it. The table
// stores when a payload was cached but no expiry, so a reader must judge its age from cached_at.
// payload is text without a length bound.
const TableInfo& ContentCacheTable::info() {
    static const TableInfo table(
        QStringLiteral("content_cache"),
        {
            {QStringLiteral("cache_key"), QStringLiteral("cacheKey"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("payload"), QStringLiteral("payload"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("cached_at"), QStringLiteral("cachedAt"), ColumnType::Integer, false, {}, -1, -1, {}},
        },
        {QStringLiteral("cache_key")});
    return table;
}

// Takes no arguments because no column is required: id is a row id that SQLite assigns, and the
// other columns are nullable or have a default. companionToColumns() gives an empty list for this
// companion, so code that builds the INSERT must handle having no columns.
AppSettingsCompanion AppSettingsCompanion::insert() {
    AppSettingsCompanion c;
    return c;
}
// The single Integer key makes keyIsRowId() true, so id is written as "id" INTEGER NOT NULL
// PRIMARY KEY and may be left out of an insert. SQLite gives the first row of an empty table id 1.
// Nothing in the table limits it to one row. The theme default includes its single quotes because
// createSql() pastes defaultSql unchanged after DEFAULT; the stored text is dark, without quotes.
const TableInfo& AppSettingsTable::info() {
    static const TableInfo table(
        QStringLiteral("app_settings"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), ColumnType::Integer, false, {}, -1, -1, {}},
            {QStringLiteral("current_profile_id"),
             QStringLiteral("currentProfileId"),
             ColumnType::Text,
             true,
             {},
             -1,
             -1,
             {}},
            {QStringLiteral("current_playlist_id"),
             QStringLiteral("currentPlaylistId"),
             ColumnType::Text,
             true,
             {},
             -1,
             -1,
             {}},
            {QStringLiteral("theme"),
             QStringLiteral("theme"),
             ColumnType::Text,
             false,
             QStringLiteral("'dark'"),
             -1,
             -1,
             {}},
            {QStringLiteral("external_player"),
             QStringLiteral("externalPlayer"),
             ColumnType::Text,
             true,
             {},
             -1,
             -1,
             {}},
            {QStringLiteral("show_stream_stats"),
             QStringLiteral("showStreamStats"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
            {QStringLiteral("subtitles_enabled"),
             QStringLiteral("subtitlesEnabled"),
             ColumnType::Boolean,
             false,
             QStringLiteral("0"),
             -1,
             -1,
             {}},
        },
        {QStringLiteral("id")});
    return table;
}

// The four leading strings are the key and position is the only other column, so swapping two of
// them stores the position under a different key without an error.
ChannelOrderCompanion ChannelOrderCompanion::insert(QString playlistId, QString kind, QString categoryId,
                                                    QString itemId, qint64 position) {
    ChannelOrderCompanion c;
    c.playlistId = std::move(playlistId);
    c.kind = std::move(kind);
    c.categoryId = std::move(categoryId);
    c.itemId = std::move(itemId);
    c.position = std::move(position);
    return c;
}
// category_id is part of the key and NOT NULL, unlike in favourites, where it may be NULL; an
// empty string is accepted. The same item can thus have a separate position in each category.
// position has no default, so it must be given, and it is not unique: two items may hold position
// 3, and a reader that needs a stable order must break the tie.
const TableInfo& ChannelOrderTable::info() {
    static const TableInfo table(
        QStringLiteral("channel_order"),
        {
            {QStringLiteral("playlist_id"), QStringLiteral("playlistId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("kind"), QStringLiteral("kind"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("category_id"), QStringLiteral("categoryId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("item_id"), QStringLiteral("itemId"), ColumnType::Text, false, {}, -1, -1, {}},
            {QStringLiteral("position"), QStringLiteral("position"), ColumnType::Integer, false, {}, -1, -1, {}},
        },
        {QStringLiteral("playlist_id"), QStringLiteral("kind"), QStringLiteral("category_id"),
         QStringLiteral("item_id")});
    return table;
}

// A new table must be added here to reach code that walks this list. The pointers do not own
// anything; they refer to the static objects inside each info(), which building the list creates
// if needed. The order does not matter for creating tables, because createSql() writes no foreign
// keys between them.
const std::vector<const TableInfo*>& allSchemaEntities() {
    static const std::vector<const TableInfo*> all{
        &ProfilesTable::info(),     &PlaylistsTable::info(),         &FavouritesTable::info(),
        &MediaGroupsTable::info(),  &MediaGroupMembersTable::info(), &WatchHistoryTable::info(),
        &EpgEntriesTable::info(),   &EpgSourcesTable::info(),        &RemindersTable::info(),
        &ContentCacheTable::info(), &AppSettingsTable::info(),       &ChannelOrderTable::info(),
    };
    return all;
}

} // namespace tarvo::db
