#pragma once

// The genre texts our web service keeps by TMDB id, asked in batches of 200 and kept in the
// preference "shared_genres_v1" for the life of the installation. An id the service did not know
// is not asked again in the same run.

#include "state/search/SharedGenresSeam.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;

namespace tarvo {
class Preferences;
}

namespace tarvo::state {

inline const QString kSharedGenresPrefKey = QStringLiteral("shared_genres_v1");

// Split at ",", "/" and "|", trimmed, lower case, empty pieces dropped, first occurrence kept.
[[nodiscard]] QStringList genreWords(const QString& text);

class SharedGenres final : public GenreTexts, public std::enable_shared_from_this<SharedGenres> {
public:
    static constexpr int kBatch = 200;
    static constexpr qint64 kTimeLimitMs = 8'000;
    static inline const QString kPath = QStringLiteral("/api/genres.php");

    // `baseUrl` empty: the service's address at each request. `prefs` null keeps nothing.
    explicit SharedGenres(Preferences* prefs, QString baseUrl = {});
    ~SharedGenres() override;

    QCoro::Task<> ensure(QList<qint64> tmdbIds) override;
    [[nodiscard]] std::optional<QString> genreOf(qint64 tmdbId) const override;

private:
    void load() const;
    void store() const;

    Preferences* m_prefs{nullptr};
    QString m_baseUrl;
    std::unique_ptr<QNetworkAccessManager> m_network;
    mutable QHash<qint64, QString> m_genres;
    mutable bool m_loaded{false};
    QSet<qint64> m_asked;
};

// The holder the app installs over `sharedGenresProvider`.
QCoro::Task<std::shared_ptr<GenreTexts>> buildSharedGenres(std::shared_ptr<Ref> ref);

} // namespace tarvo::state
