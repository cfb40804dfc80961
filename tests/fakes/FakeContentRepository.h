#pragma once

// A catalogue source that answers from lists the test sets, without a provider or a database.
// A list named in `failing` throws; every call is counted by name.

#include "data/repositories/ContentRepository.h"

#include <QHash>
#include <QSet>

#include <climits>
#include <stdexcept>

namespace tarvo::test {

class FakeContentRepository : public ContentRepository {
public:
    FakeContentRepository()
        : ContentRepository(std::make_unique<XtreamApi>(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("u"),
                                                        QStringLiteral("p")),
                            nullptr, QStringLiteral("fake")) {}

    QList<Category> live, vod, seriesCats;
    QList<LiveChannel> channels;
    QHash<QString, QList<EpgProgramme>> guide;   // full guide by stream id
    QHash<QString, QList<EpgProgramme>> archive; // catch-up guide by stream id
    QHash<QString, QList<EpgProgramme>> nowNext; // short guide by stream id
    QHash<QString, Movie> movieInfos;            // film details by stream id
    QHash<QString, Series> seriesInfos;          // series details by series id
    // "live", "vod", "series", "streams", "streams:<cat>", "epg", "shortEpg", "vodInfo", "seriesInfo"
    QSet<QString> failing;
    // A list that answers its first calls and throws from its n-th call on (1: the first).
    QHash<QString, int> failingFrom;
    QHash<QString, int> calls;
    QList<FetchPriority> infoPriorities; // of every detail request, in order

    QCoro::Task<QList<Category>> liveCategories() override { co_return answer(QStringLiteral("live"), live); }
    QCoro::Task<QList<Category>> vodCategories() override { co_return answer(QStringLiteral("vod"), vod); }
    QCoro::Task<QList<Category>> seriesCategories() override { co_return answer(QStringLiteral("series"), seriesCats); }
    QCoro::Task<QList<LiveChannel>> liveStreams(ListOptions options = {}) override {
        const QString name = options.categoryId ? QStringLiteral("streams:") + *options.categoryId
                                                : QStringLiteral("streams");
        QList<LiveChannel> out;
        for (const LiveChannel& c : channels)
            if (!options.categoryId || c.categoryId() == options.categoryId) out.append(c);
        co_return answer(name, out);
    }
    QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId, std::optional<qint64> = std::nullopt,
                                             GuideReadOptions = {}) override {
        co_return answer(QStringLiteral("epg"), guide.value(streamId));
    }
    QCoro::Task<QList<EpgProgramme>> shortEpg(QString streamId) override {
        co_return answer(QStringLiteral("shortEpg"), nowNext.value(streamId));
    }
    QCoro::Task<QList<EpgProgramme>> catchupEpg(QString streamId) override {
        co_return answer(QStringLiteral("catchup"), archive.value(streamId));
    }

    // A title the fake does not know fails as the provider's empty answer would.
    QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority priority = FetchPriority::user) override {
        infoPriorities.append(priority);
        const auto it = movieInfos.constFind(vodId);
        if (it == movieInfos.constEnd()) throw std::runtime_error("fake: no such film");
        co_return answer(QStringLiteral("vodInfo"), *it);
    }
    QCoro::Task<Series> seriesInfo(QString seriesId, FetchPriority priority = FetchPriority::user) override {
        infoPriorities.append(priority);
        const auto it = seriesInfos.constFind(seriesId);
        if (it == seriesInfos.constEnd()) throw std::runtime_error("fake: no such series");
        co_return answer(QStringLiteral("seriesInfo"), *it);
    }

private:
    template <typename T>
    T answer(const QString& name, const T& value) {
        ++calls[name];
        if (failing.contains(name) || calls[name] >= failingFrom.value(name, INT_MAX))
            throw std::runtime_error(("fake " + name).toStdString());
        return value;
    }
};

} // namespace tarvo::test
