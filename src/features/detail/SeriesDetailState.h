#pragma once

// The state of a series' page: the series as its list gave it until the full record arrives,
// then the two merged; the season shown (from a resume request, else the default, moved once to
// the next episode's season when that is worked out while the page is open); the rows of that
// season with their watched bars; the bar's actions with the next episode in the play label; the
// extras (play from start, other versions, trailer); the show information that fills what the
// provider left out; and the play and mark-watched sequences, which refresh the next episode,
// the bars and continue watching afterwards, also when the page has gone meanwhile.

#include "data/models/Series.h"
#include "data/sources/TvmazeService.h"
#include "features/detail/SeriesDetailRules.h"
#include "features/detail/TitleDetailCore.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/NextEpisode.h"
#include "widgets/detail/DetailKit.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::detail {

// One episode row of the list.
struct EpisodeRow {
    QString id;
    QString title;
    QString code;
    QStringList facts;
    QString image;
    QString plot;
    // The watched share 0..1, or an invalid variant for no bar.
    QVariant progress;

    bool operator==(const EpisodeRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "episodeId", "title", "code", "facts" (string list), "image", "plot", "progress".
    static std::vector<state::RowRole<EpisodeRow>> roles();
};

class SeriesDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the detail presenter")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString poster READ poster NOTIFY changed)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(QString cast READ cast NOTIFY changed)
    Q_PROPERTY(QString creditLine READ creditLine NOTIFY changed)
    Q_PROPERTY(QString attribution READ attribution NOTIFY changed)
    Q_PROPERTY(QStringList wideFacts READ wideFacts NOTIFY changed)
    Q_PROPERTY(QStringList narrowFacts READ narrowFacts NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    Q_PROPERTY(bool hasEpisodes READ hasEpisodes NOTIFY changed)
    Q_PROPERTY(bool showsFromStart READ showsFromStart NOTIFY changed)
    Q_PROPERTY(bool showsVersions READ showsVersions NOTIFY changed)
    Q_PROPERTY(bool showsTrailer READ showsTrailer NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString sharerName READ sharerName CONSTANT)
    // What the heartbeat reports while the page is shown.
    Q_PROPERTY(QString activityLabel READ activityLabel NOTIFY changed)
    // The season bar: {value, label} maps, the chosen season (-1 for none), the count text.
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY changed)
    Q_PROPERTY(int season READ season NOTIFY listChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY listChanged)
    Q_PROPERTY(bool showsSort READ showsSort NOTIFY listChanged)
    Q_PROPERTY(bool descending READ descending NOTIFY listChanged)
    // The two order items: {value: false|true, label}.
    Q_PROPERTY(QVariantList sortItems READ sortItems NOTIFY listChanged)
    // The closed order picker's caption from 480 px on, and below.
    Q_PROPERTY(QString sortLabelWide READ sortLabelWide NOTIFY listChanged)
    Q_PROPERTY(QString sortLabelNarrow READ sortLabelNarrow NOTIFY listChanged)
    Q_PROPERTY(QAbstractListModel* episodes READ episodes CONSTANT)
    // The more-like rail: {title, poster, subtitle, rating, isSeries} maps, at most 24.
    Q_PROPERTY(QVariantList moreLike READ moreLike NOTIFY moreLikeChanged)
public:
    SeriesDetailState(state::Container* container, Series listed, std::optional<QString> resumeEpisodeId = {},
                      std::optional<qint64> resumeSeconds = {}, QString sharerName = {}, QObject* parent = nullptr);

    [[nodiscard]] const Series& series() const { return m_series; }
    [[nodiscard]] const std::optional<QString>& pagePlaylistId() const { return m_core.playlistId(); }
    [[nodiscard]] QList<ui::DetailActionSpec> actionSpecs() const {
        return m_core.actionSpecs(playLabel(), hasEpisodes());
    }
    // The episode the play button names: the resume request's, else the next one (none while
    // that is not known).
    [[nodiscard]] std::optional<state::NextEpisode> labelEpisode() const;
    [[nodiscard]] const std::vector<EpisodeRow>& rows() const { return m_rows.rows(); }
    // The resume request the page goes by: the caller's, else another household device's.
    [[nodiscard]] const std::optional<state::HouseholdResume>& resumeRequest() const { return m_resume; }

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString poster() const { return m_series.cover().value_or(QString()); }
    [[nodiscard]] QString backdrop() const { return m_series.backdrop().value_or(QString()); }
    [[nodiscard]] QString plot() const { return seriesPlot(m_series, m_show); }
    [[nodiscard]] QString director() const { return m_series.director().value_or(QString()); }
    [[nodiscard]] QString cast() const { return seriesCast(m_series, m_show); }
    [[nodiscard]] QString creditLine() const { return m_show.credit; }
    [[nodiscard]] QString attribution() const { return m_attribution; }
    [[nodiscard]] QStringList wideFacts() const { return seriesFacts(m_series, m_show, true); }
    [[nodiscard]] QStringList narrowFacts() const { return seriesFacts(m_series, m_show, false); }
    [[nodiscard]] QStringList genres() const { return seriesGenres(m_series, m_show); }
    [[nodiscard]] QString playLabel() const;
    [[nodiscard]] QVariantList actions() const { return m_core.actions(playLabel(), hasEpisodes()); }
    [[nodiscard]] bool hasEpisodes() const { return detail::hasEpisodes(m_series); }
    [[nodiscard]] bool showsFromStart() const;
    [[nodiscard]] bool showsVersions() const { return m_core.hasVersions(); }
    [[nodiscard]] bool showsTrailer() const { return TitleDetailCore::showsTrailer(detailTitle()); }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] const QString& sharerName() const { return m_sharerName; }
    [[nodiscard]] QString activityLabel() const;
    [[nodiscard]] QVariantList seasons() const;
    [[nodiscard]] int season() const { return m_season ? static_cast<int>(*m_season) : -1; }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] bool showsSort() const;
    [[nodiscard]] bool descending() const { return m_descending; }
    [[nodiscard]] QVariantList sortItems() const;
    [[nodiscard]] QAbstractListModel* episodes() { return &m_rows; }
    [[nodiscard]] QVariantList moreLike() const { return m_core.moreLike(); }

    [[nodiscard]] QString sortLabel(double screenWidth) const;
    [[nodiscard]] QString sortLabelWide() const { return sortLabel(480); }
    [[nodiscard]] QString sortLabelNarrow() const { return sortLabel(0); }
    Q_INVOKABLE void selectSeason(int season);
    Q_INVOKABLE void setDescending(bool descending);
    // The row of an episode in the shown order, -1 when it is not shown.
    Q_INVOKABLE [[nodiscard]] int rowOf(const QString& episodeId) const;
    // A bar button was selected (by the action's name).
    Q_INVOKABLE void trigger(const QString& id);
    Q_INVOKABLE void playFromStart();
    Q_INVOKABLE void playRow(int row);
    Q_INVOKABLE void markRowWatched(int row);
    Q_INVOKABLE void openTrailer();
    Q_INVOKABLE void openOtherVersions();
    // Opens a title of the rail once the page has gone: the caller pops the page right after.
    Q_INVOKABLE void openMoreLike(int index);
    // Loads the full record again (the error body's retry).
    Q_INVOKABLE void retry();

    // The hero's play sequence: `episode` when given, else the resume request's, else the next
    // one (waited for), else the first. Completes after the player closed and the cells that
    // follow the history were refreshed.
    QCoro::Task<> play(std::optional<Episode> episode, bool fromStart);
    // A row's play: starts where this device's history left the episode.
    QCoro::Task<> playEpisode(Episode episode);
    // Stores the episode as watched to the end (without a playlist nothing happens).
    QCoro::Task<> markWatched(Episode episode);

Q_SIGNALS:
    void changed();
    // The season, the order or the rows changed.
    void listChanged();
    // An action that restores focus has ended: the bar puts the focus back on its button.
    void actionEnded(const QString& id);
    void trailerEnded();
    void snack(const QString& text);
    void moreLikeChanged();

private:
    void followInfo();
    void applyInfo();
    void followHousehold();
    void applyHousehold();
    void followNext();
    void applyNext(bool arriving);
    void followShow();
    void followAttribution();
    void placeSeason();
    void rebuildRows();
    void followProgress();
    void applyProgress();
    [[nodiscard]] state::TitleKey infoKey() const;
    [[nodiscard]] DetailTitle detailTitle() const;
    // Builds the episode's request and opens the player on it with the series' queue behind it, at
    // `startMs` when given (else where the request resumes by itself); then refreshes what follows
    // the history. Says "unable to play" when there is no request.
    QCoro::Task<> openEpisode(Episode episode, Series series, state::TitleKey key, std::optional<qint64> startMs);
    [[nodiscard]] state::TitleKey nextKey() const;
    [[nodiscard]] std::optional<EpisodeRow> rowFor(const QString& episodeId) const;
    [[nodiscard]] const Episode* shownEpisode(int row) const;

    QPointer<state::Container> m_container;
    Series m_listed;
    Series m_series;
    std::optional<QString> m_explicitEpisodeId;
    std::optional<qint64> m_explicitSeconds;
    QString m_sharerName;
    TitleDetailCore m_core;
    std::optional<state::HouseholdResume> m_resume;
    std::optional<state::NextEpisode> m_next;
    TvmazeShow m_show;
    QString m_attribution;
    std::optional<qint64> m_season;
    bool m_seated{false};
    bool m_descending{false};
    bool m_failed{false};
    bool m_loaded{false};
    QList<Episode> m_shown;
    QHash<QString, double> m_progress;
    state::RowListModel<EpisodeRow> m_rows;
    QPointer<state::FutureCell<Series>> m_infoCell;
    QPointer<state::FutureCell<std::optional<state::NextEpisode>>> m_nextCell;
    std::optional<state::SeasonProgressKey> m_progressKey;
    QPointer<state::FutureCell<QHash<QString, double>>> m_progressCell;
    std::optional<TvmazeArgs> m_showKey;
    QPointer<state::FutureCell<TvmazeShow>> m_showCell;
};

} // namespace tarvo::features::detail
