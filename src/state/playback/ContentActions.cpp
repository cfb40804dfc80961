/*
 * Turns channels, films, episodes and past programmes into Playable requests. Each builder first
 * settles the address: one the item carries, else one built from an Xtream login, else one found
 * in the catalogue of the item's playlist. Flags, subtitles and the resume position are then added
 * around that address. Container state can disappear at any co_await, so coroutines hold a
 * QPointer to the container and test it again after suspending, before they read from it. Most
 * helpers turn failures into an empty result and a log tag, which the builders read as "try the
 * next way" or "not playable".
 */
#include "state/playback/ContentActions.h"

#include "core/Artwork.h"
#include "core/AsyncWait.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/StreamUrl.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/M3uContentRepository.h"
#include "data/repositories/RelinkerStreams.h"
#include "data/sources/Completion.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/cells/SettledValue.h"
#include "state/resume/ResumeState.h"
#include "state/scope/Scopes.h"

#include <QRegularExpression>

#include <functional>

#include <utility>

namespace tarvo::state {

namespace {

using ContainerGuard = QPointer<Container>;
using playback::SubtitleFile;

// The longest wait for the active playlist's catalogue. The two shorter limits below wrap work
// that includes this wait, so there the shorter one ends it first.
constexpr qint64 kSourceWaitMs = 10'000;
constexpr qint64 kCategoryLimitMs = 3'000;
constexpr qint64 kDetailLimitMs = 4'000;
// A channel whose stream id starts with this cannot be addressed; buildLivePlayable refuses it
// before any lookup.
const QString kUnresolvedPrefix = QStringLiteral("unresolved:");

// An empty string counts as missing, so an item with a blank playlist id or address takes the same
// path as one without the field.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Folds the empty string into none, so that later code needs to test only one kind of missing.
std::optional<QString> nonEmpty(const std::optional<QString>& text) { return present(text) ? text : std::nullopt; }

// Null while the playlist list has no value. Callers must keep that apart from a loaded list that
// lacks the id.
const std::vector<db::Playlist>* loadedPlaylists(Container& container) {
    return container.read(playlistsProvider).value();
}

// Resolves one playlist's Xtream login. None covers a vanished container, a playlist without a
// login and a failed lookup alike; contextForOwner has to tell "no login" from "unknown playlist"
// by itself.
QCoro::Task<std::optional<PlaylistContext>> contextOf(ContainerGuard container, db::Playlist playlist) {
    if (!container) co_return std::nullopt;
    try {
        // Held in this frame until the login is resolved, so the access object lasts as long as
        // the task that it started.
        auto access = container->read(playlistAccessProvider);
        auto resolving = access->resolveXtreamConfig(playlist);
        const std::optional<XtreamConfig> login = co_await std::move(resolving);
        if (!login) co_return std::nullopt;
        co_return PlaylistContext{playlist.id, login->base, login->username, login->password};
    } catch (...) {
        log::caught(u"playback.login");
        co_return std::nullopt;
    }
}

// Looks the id up among the loaded rows. The row is handed to contextOf by value, so the list may
// change while the login is being resolved.
QCoro::Task<std::optional<PlaylistContext>> contextForPlaylist(ContainerGuard container, QString playlistId) {
    if (!container) co_return std::nullopt;
    const auto* rows = loadedPlaylists(*container);
    if (!rows) co_return std::nullopt;
    for (const auto& row : *rows) {
        if (row.id != playlistId) continue;
        auto looking = contextOf(container, row);
        co_return co_await std::move(looking);
    }
    co_return std::nullopt;
}

// The login of whichever playlist is active when this is called; a later switch does not alter the
// row already taken.
QCoro::Task<std::optional<PlaylistContext>> activeContext(ContainerGuard container) {
    if (!container) co_return std::nullopt;
    const auto active = activePlaylistRow(container->read(activePlaylistProvider));
    if (!active) co_return std::nullopt;
    auto looking = contextOf(container, *active);
    co_return co_await std::move(looking);
}

std::optional<QString> activeId(Container& container) {
    return activePlaylistId(container.read(activePlaylistProvider));
}

// The active playlist's catalogue once built; none without one, after the wait or once the
// container is gone.
QCoro::Task<std::shared_ptr<ContentRepository>> activeContentRepo(ContainerGuard container) {
    // A wait that ends without a catalogue becomes a null pointer here, so callers test one thing
    // only.
    auto settling = settledValue(std::move(container), {kSourceWaitMs}, contentRepoForActivePlaylistProvider);
    const auto source = co_await std::move(settling);
    co_return source.value_or(std::shared_ptr<ContentRepository>{});
}

// The catalogue of the playlist an item belongs to: the active one for no id or the active id.
QCoro::Task<std::shared_ptr<ContentRepository>> contentRepoOf(ContainerGuard container,
                                                              std::optional<QString> playlistId) {
    if (!container) co_return std::shared_ptr<ContentRepository>{};
    // Only an id that is present and differs from the active one goes to the seam. With "a"
    // active, "a", an empty id and no id all use the active catalogue, while "b" asks the seam.
    if (present(playlistId) && playlistId != activeId(*container)) {
        PlaylistCatalogueSeam* seam = container->read(playlistCatalogueSeamProvider);
        auto finding = seam->contentRepoFor(*playlistId);
        co_return co_await std::move(finding);
    }
    auto waiting = activeContentRepo(container);
    co_return co_await std::move(waiting);
}

// Maps catalogue subtitles to the player's type, keeping their order.
QList<SubtitleFile> subtitleFiles(const QList<SubtitleSource>& sources) {
    QList<SubtitleFile> files;
    files.reserve(sources.size());
    for (const auto& s : sources) files.append(SubtitleFile{s.url(), s.language()});
    return files;
}

// The saved position in milliseconds, or 0 to start from the beginning when there is no history to
// follow or the lookup fails. The playable is taken by reference, so the caller must keep it alive
// until this finishes; both builders hold it in their own frame.
QCoro::Task<qint64> resumeStartMs(ContainerGuard container, const Playable& playable) {
    if (!container || !playable.tracksHistory()) co_return 0;
    try {
        auto history = container->read(historyRepositoryProvider);
        ResumeRequest request;
        request.kind = playable.kind() == PlayKind::Episode ? ResumeRequest::Kind::Episode : ResumeRequest::Kind::Vod;
        // These dereferences rely on tracksHistory() having answered true only for an item with
        // both a content id and a playlist id.
        request.contentId = *playable.contentId();
        request.playlistId = *playable.playlistId();
        auto resolving = resolveResumeStart(*history, request);
        const qint64 seconds = co_await std::move(resolving);
        // The history answers in seconds and the player starts in milliseconds: 95 s becomes
        // 95000.
        co_return seconds * 1000;
    } catch (...) {
        log::caught(u"playback.resume");
        co_return 0;
    }
}

// The part of a live request that does not depend on how the address is found. Address, headers
// and playlist id stay unset, and each branch of buildLivePlayable fills them in.
Playable::Fields liveFields(const LiveChannel& channel, bool adult, std::optional<QString> nowPlaying) {
    return Playable::Fields{.title = channel.name(),
                            .kind = PlayKind::Live,
                            .subtitle = std::move(nowPlaying),
                            .contentId = channel.streamId(),
                            .isAdult = adult,
                            .imageUrl = channel.icon(),
                            .categoryId = channel.categoryId()};
}

// A channel that plays its own address (resolved through the relinker when it is one).
QCoro::Task<Playable> ownAddressLive(ContainerGuard container, Playable::Fields fields, QString url,
                                     QMap<QString, QString> headers, std::optional<QString> playlistId) {
    auto resolving = RelinkerStreams::resolveStream(url, headers);
    // The resolver returns headers along with the address. Both replace the channel's own, since
    // they belong together.
    auto [resolvedUrl, resolvedHeaders] = co_await std::move(resolving);
    fields.url = resolvedUrl;
    fields.headers = resolvedHeaders;
    // Set only for channels that play their own address; login-built live addresses keep the
    // field's default.
    fields.uaFallback = true;
    // Read after the await, when the container may be gone. In that case a channel without a
    // playlist id stays without one.
    fields.playlistId = present(playlistId) ? playlistId : (container ? activeId(*container) : std::nullopt);
    co_return Playable(std::move(fields));
}

// The item with this stream id and an address of its own in the catalogue of `playlistId`, read
// through `list`; none when there is none or on any failure.
template <typename T>
QCoro::Task<std::optional<T>> findWithOwnAddress(ContainerGuard container, std::optional<QString> playlistId,
                                                 QString streamId,
                                                 std::function<QCoro::Task<QList<T>>(ContentRepository&)> list) {
    // Covers both the catalogue lookup and the listing, so a failure in either reads as "not
    // found" and the caller gives no playable.
    try {
        auto finding = contentRepoOf(container, nonEmpty(playlistId));
        auto repository = co_await std::move(finding);
        if (!repository) co_return std::nullopt;
        auto listing = list(*repository);
        const QList<T> items = co_await std::move(listing);
        for (const auto& candidate : items) {
            // Both conditions must hold. An entry with the right id but no address is passed over,
            // and a later duplicate that has one can still match; the first such entry wins.
            if (candidate.streamId() == streamId && present(candidate.streamUrl())) co_return candidate;
        }
    } catch (...) {
        log::caught(u"playback.fallback");
    }
    co_return std::nullopt;
}

// Searches the full list of live channels, because the channel's category may be one of the things
// the caller still lacks.
QCoro::Task<std::optional<LiveChannel>> findOwnAddressChannel(ContainerGuard container, LiveChannel channel) {
    return findWithOwnAddress<LiveChannel>(container, channel.playlistId(), channel.streamId(),
                                           [](ContentRepository& repo) { return repo.liveStreams(); });
}

// Asks only for the films of the movie's own category, which keeps the listing smaller than the
// whole film catalogue.
QCoro::Task<std::optional<Movie>> findOwnAddressMovie(ContainerGuard container, Movie movie) {
    return findWithOwnAddress<Movie>(container, movie.playlistId(), movie.streamId(),
                                     [category = movie.categoryId()](ContentRepository& repo) {
                                         ListOptions options;
                                         options.categoryId = category;
                                         return repo.vodStreams(options);
                                     });
}

// The film's subtitles from its details, fetched at detail priority for at most 4 s.
QCoro::Task<QList<SubtitleSource>> detailSubtitles(ContainerGuard container, Movie movie) {
    // The work returns nothing, so its result travels through this shared list, which the
    // coroutine and its caller own together.
    auto found = std::make_shared<QList<SubtitleSource>>();
    try {
        auto work = [container, movie, found]() -> QCoro::Task<> {
            auto finding = contentRepoOf(container, nonEmpty(movie.playlistId()));
            auto repository = co_await std::move(finding);
            if (!repository) co_return;
            auto fetching = repository->vodInfo(movie.streamId(), FetchPriority::detail);
            const Movie details = co_await std::move(fetching);
            *found = details.subtitles();
        };
        // The limit spans the whole work, including the wait for the catalogue. Running out of
        // time gives an empty list, so the film plays without these subtitles.
        auto racing = finishWithin(work, kDetailLimitMs);
        if (!co_await std::move(racing)) co_return {};
    } catch (...) {
        log::caught(u"playback.vod.subtitles");
        co_return {};
    }
    co_return *found;
}

// A plain M3U playlist keeps no login: a past programme plays from the address the channel's
// entry declares for it (its catchup attributes), with the channel's own request headers.
QCoro::Task<std::optional<Playable>> m3uCatchupPlayable(ContainerGuard container, LiveChannel channel,
                                                        EpgProgramme programme) {
    try {
        auto finding = contentRepoOf(container, nonEmpty(channel.playlistId()));
        const std::shared_ptr<ContentRepository> repository = co_await std::move(finding);
        auto* m3u = dynamic_cast<M3uContentRepository*>(repository.get());
        // The cast gives null both for a missing catalogue and for one of another kind, so this
        // single test covers the two. The container is needed further down for the adult check.
        if (!m3u || !container) co_return std::nullopt;
        const qint64 start = programme.start().toSecsSinceEpoch();
        const qint64 end = programme.end().toSecsSinceEpoch();
        auto addressing = m3u->catchupAddress(channel.streamId(), start, end);
        const std::optional<QString> url = co_await std::move(addressing);
        // Tested again because fetching the address suspended, and isAdultChannel below
        // dereferences the container.
        if (!url || !container) co_return std::nullopt;
        // Played as a film of known length rather than as a live channel. The length is at least
        // 60 s: a programme from 1000 to 1030 would give 30 and is raised to 60, and an end before
        // the start gives 60 as well. No content id or playlist id is set.
        co_return Playable({.url = *url,
                            .title = programme.title().isEmpty() ? channel.name() : programme.title(),
                            .kind = PlayKind::Vod,
                            .subtitle = channel.name(),
                            .durationSeconds = std::max<qint64>(end - start, 60),
                            .isAdult = isAdultChannel(*container, channel),
                            .imageUrl = channel.icon(),
                            .categoryId = channel.categoryId(),
                            .headers = channel.headers()});
    } catch (...) {
        log::caught(u"playback.catchup.m3u");
        co_return std::nullopt;
    }
}

} // namespace

// ---- seams ------------------------------------------------------------------------------------------

QCoro::Task<std::shared_ptr<ContentRepository>> PlaylistCatalogueSeam::contentRepoFor(QString playlistId) {
    (void)playlistId;
    // The default knows no other catalogue, so an item of a playlist that is not active finds
    // nothing here.
    co_return std::shared_ptr<ContentRepository>{};
}

// One shared instance that lives until the program ends; callers must not delete it.
PlaylistCatalogueSeam* nullPlaylistCatalogue() {
    static PlaylistCatalogueSeam none;
    return &none;
}

// ---- logins -----------------------------------------------------------------------------------------

QCoro::Task<std::optional<PlaylistContext>> contextForOwner(Container& container, std::optional<QString> playlistId) {
    // The reference cannot tell whether the container still exists after a co_await. The guard
    // can, and is used from here on.
    ContainerGuard guard(&container);
    if (present(playlistId)) {
        // None from this lookup is ambiguous: the playlist may be unknown, or known without a
        // usable login. The rows are therefore searched again below, and only an unknown id, or a
        // list that is not loaded, goes on to the active login.
        auto looking = contextForPlaylist(guard, *playlistId);
        auto context = co_await std::move(looking);
        if (context || !guard) co_return context;
        // A playlist of this device without an Xtream login: its items never borrow another login.
        const auto* rows = loadedPlaylists(*guard);
        if (rows && std::any_of(rows->begin(), rows->end(), [&](const db::Playlist& p) { return p.id == *playlistId; }))
            co_return std::nullopt;
    }
    auto looking = activeContext(guard);
    co_return co_await std::move(looking);
}

// One lookup that several callers can wait on. The first caller resolves it and the others receive
// the same answer.
struct LiveLoginCache::Entry {
    Completion<std::optional<PlaylistContext>> done;
};

QCoro::Task<std::optional<PlaylistContext>> LiveLoginCache::contextFor(Container& container, LiveChannel channel) {
    // Channels without a playlist id share the empty key with those whose id is empty. Both get
    // the active playlist's login from contextForOwner, so one entry serves them.
    const QString key = channel.playlistId().value_or(QString());
    std::shared_ptr<Entry> entry = m_entries.value(key);
    if (!entry) {
        entry = std::make_shared<Entry>();
        // Inserted before the lookup is awaited. A second channel of the same playlist that
        // arrives meanwhile finds the entry and waits instead of starting its own lookup: 200
        // channels from two playlists make two lookups. An answer of none is kept too and is not
        // tried again.
        m_entries.insert(key, entry);
        ++m_lookups;
        auto looking = contextForOwner(container, channel.playlistId());
        entry->done.resolve(co_await std::move(looking));
    }
    // Reached by the first caller as well, whose entry is already resolved by then.
    auto waiting = entry->done.wait();
    co_return co_await waiting;
}

// ---- rules ------------------------------------------------------------------------------------------

bool isAdultCategory(Container& container, const std::optional<QString>& categoryId) {
    if (!categoryId) return false;
    try {
        // The category set may be none while the lists are still unread; the result is then false,
        // just as for an id outside the set.
        const std::optional<QSet<QString>> ids = container.read(adultCategoryIdsSeamProvider);
        return ids && ids->contains(*categoryId);
    } catch (...) {
        log::caught(u"playback.adult");
        return false;
    }
}

// Two independent marks are tested: a bracketed x in either case, and an upper-case XXX tag.
bool isAdultItemTitle(const QString& title) {
    // The tag is either XXX between bars or XXX followed by a dash or bar and a space, with an
    // optional short code on either side. "|XXX| Name", "EN-XXX | Name" and "XXX-4K - Name" match.
    // "XXX Name" does not, for want of a separator, nor does "xXx - Name", because case matters
    // here.
    static const QRegularExpression filingTag(
        QStringLiteral(R"(^\s*(?:\|\s*XXX\s*\||(?:[A-Z0-9]{1,4}-)?XXX(?:-[A-Z0-9]{1,4})?\s*[-|]\s))"));
    // Lower-cased for the bracket test only. The expression below gets the original title, since
    // it depends on upper case.
    const QString start = title.trimmed().toLower();
    if (start.startsWith(QStringLiteral("[x]")) || start.startsWith(QStringLiteral("(x)"))) return true;
    return filingTag.match(title).hasMatch();
}

bool isAdultChannel(Container& container, const LiveChannel& channel) {
    // Stops at the first yes, so a flagged channel needs neither the category set nor the
    // expression.
    return channel.isAdult() || isAdultCategory(container, channel.categoryId()) || isAdultItemTitle(channel.name());
}

// Decides from the name where possible and reads the catalogue only when the name settles nothing.
// The result is a hint, so every failure answers false and does not stop playback.
QCoro::Task<bool> resolveHighRes(Container& container, std::optional<QString> categoryId, QString name, bool isSeries,
                                 std::optional<QString> year) {
    // The high-resolution test comes first and wins over the opposite mark. It also sees the year
    // text, which the negative test below does not.
    if (looksHighRes(name + QLatin1Char(' ') + year.value_or(QString()))) co_return true;
    if (looksDefinitelyNotHighRes(name) || !present(categoryId)) co_return false;
    ContainerGuard guard(&container);
    // Shared with the work below, which has no return value; stays false if the category is not
    // found.
    auto decided = std::make_shared<bool>(false);
    try {
        auto work = [guard, categoryId, isSeries, decided]() -> QCoro::Task<> {
            auto waiting = activeContentRepo(guard);
            auto repository = co_await std::move(waiting);
            if (!repository) co_return;
            // Film and series categories are separate lists, so the flag must match the kind of
            // item the id came from.
            auto listing = isSeries ? repository->seriesCategories() : repository->vodCategories();
            const QList<Category> categories = co_await std::move(listing);
            for (const auto& c : categories) {
                // The first category with this id decides, whatever its name says.
                if (c.categoryId() == *categoryId) {
                    *decided = looksHighRes(c.categoryName());
                    co_return;
                }
            }
        };
        // The 3 s include waiting for the catalogue, which alone could take 10 s, so a slow source
        // costs a film or episode no more than this limit.
        auto racing = finishWithin(work, kCategoryLimitMs);
        if (!co_await std::move(racing)) co_return false;
    } catch (...) {
        log::caught(u"playback.highres");
        co_return false;
    }
    co_return *decided;
}

QString containerOrDefault(const std::optional<QString>& containerExt) {
    // Trimmed before the dots are removed, as a leading blank would hide them: " ..mkv " becomes
    // "..mkv" and then "mkv". A lone "." ends up empty and gives "mp4".
    QString ext = containerExt.value_or(QString()).trimmed();
    while (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    return ext.isEmpty() ? QStringLiteral("mp4") : ext;
}

QString episodeLabel(const Episode& episode) {
    // Only the episode number is optional here; without it the season is left out of the label
    // too.
    if (!episode.episodeNum()) return QStringLiteral("Episode");
    return QStringLiteral("S%1 E%2").arg(episode.season()).arg(*episode.episodeNum());
}

// ---- builders ---------------------------------------------------------------------------------------

QCoro::Task<std::optional<Playable>> buildLivePlayable(Container& container, LiveChannel channel,
                                                       std::shared_ptr<LiveLoginCache> logins,
                                                       std::optional<QString> nowPlaying) {
    // Used after the login lookups instead of the reference, which may no longer be valid by then.
    ContainerGuard guard(&container);
    if (channel.streamId().startsWith(kUnresolvedPrefix)) co_return std::nullopt;
    const bool adult = isAdultChannel(container, channel);
    Playable::Fields fields = liveFields(channel, adult, nowPlaying);
    // An address of its own comes before any login, so such a channel plays without an Xtream
    // lookup.
    if (const auto own = channel.streamUrl(); present(own)) {
        auto building = ownAddressLive(guard, std::move(fields), *own, channel.headers(), channel.playlistId());
        co_return co_await std::move(building);
    }

    std::optional<PlaylistContext> login;
    // With a cache, channels of one playlist share a lookup; without one, this channel does its
    // own. The rule for choosing the login is the same.
    if (logins) {
        auto looking = logins->contextFor(container, channel);
        login = co_await std::move(looking);
    } else {
        auto looking = contextForOwner(container, channel.playlistId());
        login = co_await std::move(looking);
    }
    if (login) {
        fields.url = StreamUrlBuilder::live(login->base, login->username, login->password, channel.streamId());
        // The login's playlist, not the channel's: for a channel whose playlist is not on this
        // device this is the active playlist, whose login the address uses.
        fields.playlistId = login->playlistId;
        co_return Playable(std::move(fields));
    }

    // No login: the catalogue may still know the channel with an address of its own.
    auto finding = findOwnAddressChannel(guard, channel);
    const std::optional<LiveChannel> found = co_await std::move(finding);
    if (!found) co_return std::nullopt;
    // What the channel already says is kept, and the catalogue entry fills only the gaps. The
    // address and headers are taken from the entry as a pair.
    if (channel.name().isEmpty()) fields.title = found->name();
    if (!fields.imageUrl) fields.imageUrl = found->icon();
    if (!fields.categoryId) fields.categoryId = found->categoryId();
    try {
        auto building = ownAddressLive(guard, std::move(fields), *found->streamUrl(), found->headers(),
                                       channel.playlistId());
        co_return co_await std::move(building);
    } catch (...) {
        log::caught(u"playback.live");
        co_return std::nullopt;
    }
}

// Picks one of three addresses: the film's own, one built from a login, or one found in the
// catalogue. Only the login path fetches missing subtitles and decides on high resolution. All
// three meet at the end for the resume position.
QCoro::Task<std::optional<Playable>> buildVodPlayable(Container& container, Movie movie) {
    ContainerGuard guard(&container);
    const bool adult = isAdultCategory(container, movie.categoryId()) || isAdultItemTitle(movie.name());
    Playable::Fields fields{.title = movie.name(),
                            .kind = PlayKind::Vod,
                            .subtitle = movie.year(),
                            .contentId = movie.streamId(),
                            .durationSeconds = movie.durationSecs(),
                            .isAdult = adult,
                            .imageUrl = movie.poster(),
                            .categoryId = movie.categoryId(),
                            .subtitles = subtitleFiles(movie.subtitles())};
    // Evaluated when called, not here, because one of its uses comes after several awaits, when
    // the container may be gone.
    const auto playlistOrActive = [&]() {
        return present(movie.playlistId()) ? movie.playlistId() : (guard ? activeId(*guard) : std::nullopt);
    };

    std::optional<Playable> built;
    if (present(movie.streamUrl())) {
        fields.url = *movie.streamUrl();
        fields.playlistId = playlistOrActive();
        built.emplace(std::move(fields));
    } else {
        auto looking = contextForOwner(container, movie.playlistId());
        const std::optional<PlaylistContext> login = co_await std::move(looking);
        if (!guard) co_return std::nullopt;
        if (!login) {
            // The catalogue search matches by stream id, so without one there is nothing to look
            // for.
            if (movie.streamId().isEmpty()) co_return std::nullopt;
            auto finding = findOwnAddressMovie(guard, movie);
            const std::optional<Movie> found = co_await std::move(finding);
            if (!found) co_return std::nullopt;
            fields.url = *found->streamUrl();
            if (movie.name().isEmpty()) fields.title = found->name();
            if (!fields.subtitle) fields.subtitle = found->year();
            if (!fields.imageUrl) fields.imageUrl = found->poster();
            if (!fields.categoryId) fields.categoryId = found->categoryId();
            fields.playlistId = playlistOrActive();
            built.emplace(std::move(fields));
        } else {
            // Details are fetched only when the film brought no subtitles, which spares the
            // request and its wait of up to 4 s otherwise.
            if (fields.subtitles.isEmpty() && !movie.streamId().isEmpty()) {
                auto fetching = detailSubtitles(guard, movie);
                fields.subtitles = subtitleFiles(co_await std::move(fetching));
            }
            // Fetching the details may have suspended, and the next call dereferences the guard.
            if (!guard) co_return std::nullopt;
            auto deciding = resolveHighRes(*guard, movie.categoryId(), movie.name(), false, movie.year());
            fields.isHighRes = co_await std::move(deciding);
            // One value serves both the address and the stored field, so the two cannot disagree.
            const QString ext = containerOrDefault(movie.containerExtension());
            fields.url = StreamUrlBuilder::vod(login->base, login->username, login->password, movie.streamId(), ext);
            fields.containerExt = ext;
            fields.playlistId = login->playlistId;
            built.emplace(std::move(fields));
        }
    }
    // Comes last because the lookup reads the kind, content id and playlist id of the finished
    // request. The position then goes into a copy.
    auto resuming = resumeStartMs(guard, *built);
    const qint64 startMs = co_await std::move(resuming);
    co_return built->copyWith(std::nullopt, startMs);
}

// Builds the request from two items: the episode gives the address, id, length and subtitles,
// while the series gives the title, picture, category and playlist.
QCoro::Task<std::optional<Playable>> buildEpisodePlayable(Container& container, Episode episode, Series series) {
    ContainerGuard guard(&container);
    const QString label = episodeLabel(episode);
    const QString episodeTitle = episode.title().value_or(QString());
    // "S2 E3 · Pilot" with a title, "S2 E3" without. shownSubtitle splits the line at this same
    // separator, so the two must change together.
    const QString line = episodeTitle.isEmpty() ? label : label + QStringLiteral(" · ") + episodeTitle;

    std::optional<QString> owner = nonEmpty(series.playlistId());
    // A series without a playlist id falls back to the playlist that the film and series area is
    // set to, before contextForOwner considers the active one.
    if (!owner) owner = container.read(vodPlaylistIdProvider);
    // An episode with an address of its own (the demo catalogue) needs no login.
    const bool direct = present(episode.streamUrl());
    std::optional<PlaylistContext> login;
    if (!direct) {
        auto looking = contextForOwner(container, owner);
        login = co_await std::move(looking);
        if (!login || !guard) co_return std::nullopt;
    }

    // The name and episode title are tested together, so a mark in either counts. If neither has
    // one, the series' category decides.
    auto deciding = resolveHighRes(*guard, series.categoryId(), series.name() + QLatin1Char(' ') + episodeTitle, true);
    const bool highRes = co_await std::move(deciding);
    if (!guard) co_return std::nullopt;
    const QString ext = containerOrDefault(episode.containerExtension());
    // The login is dereferenced only when the episode has no address of its own, and in that case
    // the check above has already returned if there was none. The adult test looks at the series'
    // category and name, not at the episode title.
    const Playable built(
        {.url = direct ? *episode.streamUrl()
                       : StreamUrlBuilder::episode(login->base, login->username, login->password, episode.id(), ext),
         .title = series.name(),
         .kind = PlayKind::Episode,
         .subtitle = line,
         .episodeLabel = label,
         .contentId = episode.id(),
         .playlistId = direct ? (owner ? owner : activeId(*guard)) : login->playlistId,
         .seriesId = series.seriesId(),
         .durationSeconds = episode.durationSecs(),
         .isAdult = isAdultCategory(*guard, series.categoryId()) || isAdultItemTitle(series.name()),
         .isHighRes = highRes,
         .imageUrl = series.cover(),
         .containerExt = ext,
         .categoryId = series.categoryId(),
         .subtitles = subtitleFiles(episode.subtitles())});
    auto resuming = resumeStartMs(guard, built);
    const qint64 startMs = co_await std::move(resuming);
    co_return built.copyWith(std::nullopt, startMs);
}

// Needs the programme's start in two forms: one for the first address, one for the slice that
// later addresses are built from. Without either it gives none, before any login is looked up.
QCoro::Task<std::optional<Playable>> buildCatchupPlayable(Container& container, LiveChannel channel,
                                                          EpgProgramme programme) {
    ContainerGuard guard(&container);
    const std::optional<QString> start = programme.archiveStartParam();
    const std::optional<QString> startText = programme.startText();
    if (!start || !startText) co_return std::nullopt;
    auto looking = contextForOwner(container, channel.playlistId());
    const std::optional<PlaylistContext> login = co_await std::move(looking);
    if (!guard) co_return std::nullopt;
    // With no login there is no timeshift address to build, so the channel's playlist entry is
    // asked for one instead.
    if (!login) {
        auto building = m3uCatchupPlayable(guard, std::move(channel), std::move(programme));
        co_return co_await std::move(building);
    }
    const qint64 minutes = programme.archiveDurationMinutes();
    // Carries the login and start along with the request, so that catchupUrl can build a new
    // address without another lookup.
    CatchupSlice slice({.base = login->base,
                        .username = login->username,
                        .password = login->password,
                        .streamId = channel.streamId(),
                        .startText = *startText,
                        .minutes = minutes});
    // The first address covers the whole programme from its start. Its length is in minutes while
    // the request counts seconds: 45 minutes give 2700.
    co_return Playable({.url = StreamUrlBuilder::timeshift(login->base, login->username, login->password,
                                                           channel.streamId(), *start, minutes),
                        .title = programme.title().isEmpty() ? channel.name() : programme.title(),
                        .kind = PlayKind::Vod,
                        .subtitle = channel.name(),
                        .durationSeconds = minutes * 60,
                        .isAdult = isAdultChannel(*guard, channel),
                        .imageUrl = channel.icon(),
                        .categoryId = channel.categoryId(),
                        .catchup = std::move(slice)});
}

// Uses the slice's current start and its remaining minutes, where buildCatchupPlayable used the
// full length.
std::optional<QString> catchupUrl(const CatchupSlice& slice) {
    const std::optional<QString> start = slice.startParam();
    if (!start) return std::nullopt;
    return StreamUrlBuilder::timeshift(slice.base(), slice.username(), slice.password(), slice.streamId(), *start,
                                       slice.remainingMinutes());
}

QString shownTitle(const Playable& playable) {
    // Live names and items that do not play from the network keep their title exactly as it is.
    if (playable.kind() == PlayKind::Live || !playable.isNetwork()) return playable.title();
    return displayTitle(playable.title());
}

std::optional<QString> shownSubtitle(const Playable& playable) {
    const auto& subtitle = playable.subtitle();
    if (!subtitle) return std::nullopt;
    // Only an episode's line holds a title to rewrite; elsewhere it is a year, a channel name or
    // the programme now on.
    if (playable.kind() != PlayKind::Episode) return subtitle;
    const QString separator = QStringLiteral(" · ");
    // The first separator ends the label, so one inside the episode title stays part of the title.
    const qsizetype at = subtitle->indexOf(separator);
    if (at < 0) return displayTitle(*subtitle);
    // Only the part after the separator is rewritten. In "S2 E3 · Pilot" the separator is at 5 and
    // is 3 long, so the first 8 characters are kept and "Pilot" goes through displayTitle.
    return subtitle->left(at + separator.size()) + displayTitle(subtitle->mid(at + separator.size()));
}

} // namespace tarvo::state

namespace tarvo::state {

// The default is an object rather than null, because contentRepoOf calls through the pointer
// without testing it.
const Provider<PlaylistCatalogueSeam*> playlistCatalogueSeamProvider{"playlistCatalogueSeamProvider",
                                                                     [](Ref&) { return nullPlaylistCatalogue(); }};

// None means "not known yet", unlike an empty set, which means that no category is marked.
// isAdultCategory answers false for both.
const Provider<std::optional<QSet<QString>>> adultCategoryIdsSeamProvider{
    "adultCategoryIdsSeamProvider", [](Ref&) -> std::optional<QSet<QString>> { return std::nullopt; }};

} // namespace tarvo::state
