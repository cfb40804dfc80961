#pragma once

// The fake catalogue source with films and series: each category's titles come from the lists the
// test sets, every title request waits one turn of the event loop (so requests started together
// are in flight together), and the requests are counted with the most in flight at once. A name
// in `failing` ("vod", "series", "films:<cat>", "series:<cat>", "info") throws `failure`.

#include "core/utils/Clock.h"
#include "fakes/FakeContentRepository.h"

#include <algorithm>
#include <exception>

namespace tarvo::test {

class FakeCatalogueRepository : public FakeContentRepository {
public:
    QHash<QString, QList<Movie>> films;  // by category id
    QHash<QString, QList<Series>> shows; // by category id
    std::exception_ptr failure = std::make_exception_ptr(
        XtreamException(XtreamErrorKind::auth, QStringLiteral("Wrong user name or password")));
    QStringList requested;                     // "films:<cat>" / "series:<cat>", in order
    QList<std::optional<qint64>> requestedTtl; // the list lifetime each request asked for
    int inFlight{0};
    int mostInFlight{0};

    QCoro::Task<QList<Category>> vodCategories() override {
        fail(QStringLiteral("vod"));
        co_return QList<Category>(vod); // a copy: QCoro moves from what it is given
    }
    QCoro::Task<QList<Category>> seriesCategories() override {
        fail(QStringLiteral("series"));
        co_return QList<Category>(seriesCats);
    }
    QCoro::Task<QList<Movie>> vodStreams(ListOptions options = {}) override {
        auto waiting = titles(QStringLiteral("films:"), films, options);
        co_return co_await waiting;
    }
    QCoro::Task<QList<Series>> series(ListOptions options = {}) override {
        auto waiting = titles(QStringLiteral("series:"), shows, options);
        co_return co_await waiting;
    }
    QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority = FetchPriority::user) override {
        fail(QStringLiteral("info"));
        for (const auto& list : films)
            for (const Movie& m : list)
                if (m.streamId() == vodId) co_return m;
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("no such film"));
    }

private:
    void fail(const QString& name) const {
        if (failing.contains(name)) std::rethrow_exception(failure);
    }
    template <typename T>
    QCoro::Task<QList<T>> titles(QString prefix, QHash<QString, QList<T>> source, ListOptions options) {
        const QString name = prefix + options.categoryId.value_or(QString());
        requested << name;
        requestedTtl << options.ttlMs;
        mostInFlight = std::max(mostInFlight, ++inFlight);
        co_await sleepFor(0);
        --inFlight;
        fail(name);
        QList<T> out;
        if (options.categoryId) out = source.value(*options.categoryId);
        else
            for (const auto& list : source) out += list;
        co_return out;
    }
};

} // namespace tarvo::test
