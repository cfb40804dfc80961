/*
 * Answers the content repository's queries from a catalogue fixed in code. Small builder functions
 * fill a Data struct and wrap it in a model object, function-local statics hold the resulting
 * channels, movies and shows, and the overridden coroutines return them, filtered by category
 * where asked. Addresses come from demoMediaUrl while an entry is built, so the first request for
 * a list also starts the loopback media server, and those addresses then stay in the list until
 * the process ends. Episodes are the exception: seriesInfo builds them anew on each call.
 */
#include "data/repositories/DemoContentRepository.h"

#include "data/repositories/DemoMedia.h"

namespace tarvo {

namespace {

const QString kDemoPlaceholderBase = QStringLiteral("http://demo.invalid");

// Each film is a short clip and a poster shipped with the program and served on loopback, so
// demo mode needs no network at all.
struct Film {
    // Plain literals keep the struct usable in constexpr objects; the QString is made only when an
    // address is asked for.
    const char* clip;
    const char* picture;
    // Asked for at run time because the port is known only once the server listens. The result is
    // empty when it cannot listen.
    [[nodiscard]] QString video() const { return demoMediaUrl(QString::fromLatin1(clip)); }
    [[nodiscard]] QString poster() const { return demoMediaUrl(QString::fromLatin1(picture)); }
};
constexpr Film kBbb{"bbb.mp4", "bbb.jpg"};
constexpr Film kSintel{"sintel.mp4", "sintel.jpg"};
constexpr Film kTos{"tos.mp4", "tos.jpg"};
constexpr Film kEd{"ed.mp4", "ed.jpg"};
constexpr Film kNosferatu{"nosferatu.mp4", "nosferatu.jpg"};

// These ids must equal the category arguments used in channels(), since inCategory compares the
// two as text. The same holds for films() with movies() and collections() with shows().
QList<Category> live() { return {Category(u"l1"_qs, u"Movies 24/7"_qs), Category(u"l2"_qs, u"Classics"_qs)}; }
QList<Category> films() { return {Category(u"m1"_qs, u"Open Movies"_qs), Category(u"m2"_qs, u"Classics"_qs)}; }
QList<Category> collections() { return {Category(u"s1"_qs, u"Collections"_qs), Category(u"s2"_qs, u"Classics"_qs)}; }

// The id and category are read as Latin-1 and so must stay ASCII, while the name is read as UTF-8
// and may hold other characters.
LiveChannel channel(const char* id, const char* name, const char* category, qint64 number, const Film& film) {
    LiveChannel::Data d;
    d.streamId = QString::fromLatin1(id);
    d.name = QString::fromUtf8(name);
    d.icon = film.poster();
    d.categoryId = QString::fromLatin1(category);
    d.num = number;
    d.streamUrl = film.video();
    return LiveChannel(std::move(d));
}

const QList<LiveChannel>& channels() {
    // Built on the first call, which C++ makes thread-safe. An address that came back empty at
    // that moment stays empty in the list.
    static const QList<LiveChannel> list{
        channel("dl1", "Open Cinema", "l1", 1, kSintel), channel("dl2", "Animation 24/7", "l1", 2, kBbb),
        channel("dl3", "Sci-Fi Reels", "l1", 3, kTos), channel("dl4", "Dreamscapes", "l1", 4, kEd),
        channel("dl5", "Silent Classics", "l2", 5, kNosferatu)};
    return list;
}

// Takes the duration in seconds, so 596 is 9 min 56 s. The `added` values in movies() fall by
// 10000 from one entry to the next, so sorting by them, highest first, gives the order of the
// list.
Movie film(const char* id, const char* name, double rating, const char* year, const char* category, qint64 added,
           qint64 duration, const char* plot, const Film& f) {
    Movie::Data d;
    d.streamId = QString::fromLatin1(id);
    d.name = QString::fromUtf8(name);
    d.poster = f.poster();
    d.rating = rating;
    d.year = QString::fromLatin1(year);
    d.categoryId = QString::fromLatin1(category);
    d.added = added;
    d.durationSecs = duration;
    d.plot = QString::fromUtf8(plot);
    d.streamUrl = f.video();
    return Movie(std::move(d));
}

const QList<Movie>& movies() {
    // The list must not become empty, and its first entry matters: vodInfo answers it for an id it
    // does not find.
    static const QList<Movie> list{
        film(
            "mv-bbb", "Big Buck Bunny", 8.0, "2008", "m1", 1719000000, 596,
            "A big-hearted rabbit deals with three bullying rodents. Blender Foundation\u2019s landmark open movie (CC-BY).",
            kBbb),
        film("mv-sintel", "Sintel", 8.2, "2010", "m1", 1718990000, 888,
             "A lonely young woman searches for a dragon she befriended. Blender open movie (CC-BY).", kSintel),
        film("mv-tos", "Tears of Steel", 7.4, "2012", "m1", 1718980000, 734,
             "A sci-fi short set in a future Amsterdam. Blender open movie (CC-BY).", kTos),
        film("mv-ed", "Elephants Dream", 7.0, "2006", "m1", 1718970000, 654,
             "Two characters explore a strange mechanical world. The first Blender open movie (CC-BY).", kEd),
        film("mv-nosferatu", "Nosferatu", 7.9, "1922", "m2", 1718960000, 5640,
             "F. W. Murnau\u2019s silent vampire classic. Public domain.", kNosferatu)};
    return list;
}

// Leaves the episodes unset; seriesInfo adds them to a copy.
Series show(const char* id, const char* name, const Film& cover, const char* plot, double rating, const char* year,
            const char* category) {
    Series::Data d;
    d.seriesId = QString::fromLatin1(id);
    d.name = QString::fromUtf8(name);
    d.cover = cover.poster();
    d.plot = QString::fromUtf8(plot);
    d.rating = rating;
    d.year = QString::fromLatin1(year);
    d.categoryId = QString::fromLatin1(category);
    return Series(std::move(d));
}

const QList<Series>& shows() {
    // The ids must match those tested in episodesOf, or a show would open with no episodes. The
    // first entry is the fallback of seriesInfo.
    static const QList<Series> list{
        show("sr-open", "Open Movie Collection", kSintel,
             "A collection of the Blender Foundation\u2019s acclaimed open movies \u2014 all freely licensed (CC-BY).",
             8.0, "2012", "s1"),
        show("sr-classics", "Cinema Classics", kNosferatu, "Timeless public-domain films from the silent era.", 7.9,
             "1922", "s2")};
    return list;
}

Episode episode(const char* id, qint64 number, const char* title, qint64 duration, const Film& f) {
    Episode::Data d;
    d.id = QString::fromLatin1(id);
    d.episodeNum = number;
    // Must agree with the season key 1 that episodesOf files these episodes under.
    d.season = 1;
    d.title = QString::fromUtf8(title);
    d.durationSecs = duration;
    d.stillImage = f.poster();
    d.streamUrl = f.video();
    return Episode(std::move(d));
}

// The durations repeat those in movies(), so a change to a film belongs in both places. The ids
// differ ("ep-bbb" here, "mv-bbb" there), which makes the same film two separate items.
Series::Seasons episodesOf(const QString& seriesId) {
    if (seriesId == QLatin1String("sr-open"))
        return {{1,
                 {episode("ep-bbb", 1, "Big Buck Bunny", 596, kBbb), episode("ep-ed", 2, "Elephants Dream", 654, kEd),
                  episode("ep-sintel", 3, "Sintel", 888, kSintel), episode("ep-tos", 4, "Tears of Steel", 734, kTos)}}};
    if (seriesId == QLatin1String("sr-classics"))
        return {{1, {episode("ep-nosferatu", 1, "Nosferatu", 5640, kNosferatu)}}};
    return {};
}

template <typename T>
QList<T> inCategory(const QList<T>& all, const std::optional<QString>& categoryId) {
    // No category means no filter, and the copy only shares the list's data. A category that no
    // item carries gives an empty list; "l2" on the channels leaves just "dl5".
    if (!categoryId) return all;
    QList<T> out;
    for (const T& item : all) {
        if (item.categoryId() == categoryId) out.append(item);
    }
    return out;
}

} // namespace

// The base class takes ownership of the client. The overrides below never use it, as they answer
// from the lists above.
DemoContentRepository::DemoContentRepository(db::AppDatabase* database, QObject* parent)
    : ContentRepository(
          std::make_unique<XtreamApi>(kDemoPlaceholderBase, QStringLiteral("demo"), QStringLiteral("demo")), database,
          QStringLiteral("demo"), parent) {}

// A QCoro task starts running at once and nothing is awaited in these overrides, so the result is
// ready when the call returns.
QCoro::Task<QList<Category>> DemoContentRepository::liveCategories() { co_return live(); }
QCoro::Task<QList<Category>> DemoContentRepository::vodCategories() { co_return films(); }
QCoro::Task<QList<Category>> DemoContentRepository::seriesCategories() { co_return collections(); }

// Only the category of the options has an effect here and in the two methods below.
QCoro::Task<QList<LiveChannel>> DemoContentRepository::liveStreams(ListOptions options) {
    co_return inCategory(channels(), options.categoryId);
}
QCoro::Task<QList<Movie>> DemoContentRepository::vodStreams(ListOptions options) {
    co_return inCategory(movies(), options.categoryId);
}
QCoro::Task<QList<Series>> DemoContentRepository::series(ListOptions options) {
    co_return inCategory(shows(), options.categoryId);
}

QCoro::Task<Series> DemoContentRepository::seriesInfo(QString seriesId, FetchPriority) {
    // Starting from the first show means the loop needs no separate case for an unknown id.
    Series found = shows().first();
    for (const Series& s : shows()) {
        if (s.seriesId() == seriesId) found = s;
    }
    // Works on a copy, so the shared list keeps its entries without episodes.
    Series::Data d = found.data();
    // Uses the id of the show that was found, not the argument, so the fallback show also gets its
    // own episodes.
    d.episodes = episodesOf(d.seriesId);
    co_return Series(std::move(d));
}

// The list entries already carry plot, duration and address, so the details are the same object
// that vodStreams returns.
QCoro::Task<Movie> DemoContentRepository::vodInfo(QString vodId, FetchPriority) {
    for (const Movie& m : movies()) {
        if (m.streamId() == vodId) co_return m;
    }
    co_return movies().first();
}

// The demo channels have no programme data, so all three guide queries ignore their arguments and
// answer an empty list.
QCoro::Task<QList<EpgProgramme>> DemoContentRepository::shortEpg(QString) { co_return QList<EpgProgramme>{}; }
QCoro::Task<QList<EpgProgramme>> DemoContentRepository::fullEpg(QString, std::optional<qint64>, GuideReadOptions) {
    co_return QList<EpgProgramme>{};
}
QCoro::Task<QList<EpgProgramme>> DemoContentRepository::catchupEpg(QString) { co_return QList<EpgProgramme>{}; }

} // namespace tarvo
