#pragma once

// The home hero's slides: the Free Hub slide, the new and resumable films and series, the films
// now in cinemas, and the live channels of the household's recent and favourite viewing, mixed in
// an order that changes with every launch and stays put while the program runs. The carousel of
// the UI kit shows the rows; selecting a slide's buttons comes back here. The rules that choose
// and word the slides are in HeroSlides, the live slide's playing preview is HomeHeroPreview.

#include "features/home/HeroSlides.h"
#include "features/home/HomeHeroPreview.h"

#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/home/CinemaHeroes.h"
#include "state/lists/RowListModel.h"
#include "state/playback/Favourites.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tarvo::features::home {

class HomeHero : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(QAbstractListModel* slides READ slides CONSTANT)
    // The inline player of the previewing live slide while Home is shown and it is not suspended,
    // else null.
    Q_PROPERTY(tarvo::ui::LivePreviewPlayer* preview READ preview NOTIFY previewChanged)
public:
    // The actions of a live slide, by their place in its list.
    enum LiveAction { LiveWatch = 0, LiveGuide = 1, LiveNext = 2, LivePreviewOrMute = 3 };

    HomeHero(state::Container* container, QObject* parent);
    ~HomeHero() override;

    [[nodiscard]] QAbstractListModel* slides() { return &m_slides; }
    [[nodiscard]] const std::vector<HeroSlideRow>& rows() const { return m_slides.rows(); }
    [[nodiscard]] ui::LivePreviewPlayer* preview() const { return m_preview.player(); }

    Q_INVOKABLE void watch(int index);
    Q_INVOKABLE void moreInfo(int index);
    Q_INVOKABLE void myList(int index);
    Q_INVOKABLE void action(int index, int action);
    // Up on the billboard: the scaffold moves focus to the navigation.
    Q_INVOKABLE void up();

Q_SIGNALS:
    void snack(const QString& text);
    void previewChanged();

private:
    void follow(state::CellBase& cell);
    void scheduleRefresh();
    // The slides made from the cells (HomeHeroRows.cpp): `refresh` builds them all again.
    void refresh();
    // A title slide's pictures as its listing and its record give them.
    struct SlideArt {
        std::optional<QString> backdrop;
        std::optional<QString> poster;
        std::optional<QString> detailBackdrop;
        std::optional<QString> detailPoster;
    };
    // Sets the slide's backdrop and poster, the poster service's answer filling what neither gave;
    // false when the slide has no backdrop at all once that service answered.
    bool placeArt(HeroSlideRow& s, const SlideArt& art,
                  const state::Family<QString, state::FutureProvider<std::optional<QString>>>& fallbackProvider,
                  const QString& id);
    // The watched share, its time-left text and the two badges.
    void placeProgress(HeroSlideRow& s, const QString& resumeKey, const QString& kindKey);
    [[nodiscard]] std::optional<HeroSlideRow> filmSlide(const Movie& film, int source, bool withMyList);
    [[nodiscard]] std::optional<HeroSlideRow> seriesSlide(const Series& series, int source, bool withMyList);
    [[nodiscard]] QList<HeroSlideRow> liveSlides();
    [[nodiscard]] QList<HeroSlideRow> cinemaSlides(const QSet<QString>& filmKeys);
    void toggleFilm(const Movie& film, const QString& playlistId);
    [[nodiscard]] const HeroSlideRow* rowAt(int index) const;
    QCoro::Task<> playFilm(Movie film);
    QCoro::Task<> toggleList(state::FavouriteToggle item);
    QCoro::Task<> playLive(int poolIndex, bool previewing);
    QCoro::Task<> playLiveNow(int poolIndex);
    // Tells the inline preview which channel the preview slot shows.
    void syncPreview();

    QPointer<state::Container> m_container;
    state::RowListModel<HeroSlideRow> m_slides;
    bool m_refreshPending{false};
    QList<Movie> m_films;
    QList<Series> m_series;
    QList<Movie> m_cinema;
    QList<LiveChannel> m_livePool;
    QList<QString> m_liveSlots; // slot key of each live slide, by live slide order
    QList<int> m_livePoolIndex;
    HomeHeroPreview m_preview;
    std::set<state::CellBase*> m_followed;
    std::vector<QPointer<state::CellBase>> m_followedCells;
};

} // namespace tarvo::features::home
