#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tarvo::ui {

// Where a poster card finds a picture when its item came without one. Each lookup answers its
// current value (nothing while it loads or when it failed) and starts the work when first
// asked; `changed` tells the cards to ask again. The app installs the real lookups over the
// catalogue, the search index and the web service; until then nothing is found.
class PosterLookups : public QObject {
    Q_OBJECT
public:
    enum class Lookup {
        MovieFallback,        // the film's cover (else backdrop) from its information, by stream id
        SeriesFallback,       // the same for a series, by series id
        Share,                // a shared item's cover when its name matches the shared title
        CatalogMovieByTitle,  // the best-matching catalogue film's poster, by title
        CatalogSeriesByTitle, // the same over the catalogue's series
        External,             // the web service's poster for a title
    };

    struct Query {
        Lookup lookup{Lookup::MovieFallback};
        QString id;    // stream or series id (fallbacks and share)
        QString title; // shared title, or the item's title (title lookups)
        bool series{false};
        friend bool operator==(const Query&, const Query&) = default;
    };

    explicit PosterLookups(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] virtual std::optional<QString> current(const Query& query) = 0;

    // The installed lookups; never null (a null object until the app installs its own).
    [[nodiscard]] static PosterLookups& instance();
    // Takes effect for every card at once; nullptr restores the null object.
    static void install(PosterLookups* lookups);
    // Emits `replaced` whenever another set is installed.
    [[nodiscard]] static PosterLookups& installNotifier();

Q_SIGNALS:
    void changed();
    // Emitted on installNotifier() when another set is installed, so live cards re-resolve.
    void replaced();
};

// The default: knows no posters.
class NullPosterLookups final : public PosterLookups {
public:
    using PosterLookups::PosterLookups;
    std::optional<QString> current(const Query& query) override;
};

} // namespace tarvo::ui
