#pragma once

// The state of a film's page: the film as its list gave it until the full record arrives, then
// the two merged; this profile's resume row (or another device's position when ahead); the bar's
// actions with their favourite states; the extras (play from start, other versions, trailer);
// and the play sequence, which reads the record again, builds the request and opens the player,
// then refreshes the resume row. A failed load shows the error body until a retry succeeds.

#include "data/models/Movie.h"
#include "features/detail/MovieDetailRules.h"
#include "features/detail/TitleDetailCore.h"
#include "state/cells/Cell.h"
#include "state/vod/CatalogueLists.h"
#include "widgets/detail/DetailKit.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::detail {

using state::CatalogueTitle;
using state::TitleKey;
using ui::DetailActionId;
using ui::DetailActionSpec;

class MovieDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the detail presenter")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString poster READ poster NOTIFY changed)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(QString cast READ cast NOTIFY changed)
    Q_PROPERTY(QStringList wideFacts READ wideFacts NOTIFY changed)
    Q_PROPERTY(QStringList narrowFacts READ narrowFacts NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    Q_PROPERTY(bool showsFromStart READ showsFromStart NOTIFY changed)
    Q_PROPERTY(bool showsVersions READ showsVersions NOTIFY changed)
    Q_PROPERTY(bool showsTrailer READ showsTrailer NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString sharerName READ sharerName CONSTANT)
    // What the heartbeat reports while the page is shown.
    Q_PROPERTY(QString activityLabel READ activityLabel NOTIFY changed)
    // The related-titles service's attribution, shown under the credits when there is one.
    Q_PROPERTY(QString attribution READ attribution NOTIFY attributionChanged)
    // The more-like rail: {title, poster, subtitle, rating, isSeries} maps, at most 24.
    Q_PROPERTY(QVariantList moreLike READ moreLike NOTIFY moreLikeChanged)
public:
    static constexpr qint64 kRereadLimitMs = 12'000;

    MovieDetailState(state::Container* container, Movie listed, std::optional<qint64> carried = {},
                     QString sharerName = {}, QObject* parent = nullptr);

    [[nodiscard]] const Movie& movie() const { return m_movie; }
    [[nodiscard]] const std::optional<QString>& pagePlaylistId() const { return m_core.playlistId(); }
    [[nodiscard]] const PlayPosition& position() const { return m_position; }
    [[nodiscard]] QList<DetailActionSpec> actionSpecs() const { return m_core.actionSpecs(playLabel(), true); }

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString poster() const { return m_movie.poster().value_or(QString()); }
    [[nodiscard]] QString backdrop() const { return m_movie.backdrop().value_or(QString()); }
    [[nodiscard]] QString plot() const { return m_movie.plot().value_or(QString()); }
    [[nodiscard]] QString director() const { return m_movie.director().value_or(QString()); }
    [[nodiscard]] QString cast() const { return m_movie.cast().value_or(QString()); }
    [[nodiscard]] QStringList wideFacts() const { return movieFacts(m_movie, true); }
    [[nodiscard]] QStringList narrowFacts() const { return movieFacts(m_movie, false); }
    [[nodiscard]] QStringList genres() const { return splitGenres(m_movie.genre()); }
    [[nodiscard]] QString playLabel() const;
    [[nodiscard]] QVariantList actions() const { return m_core.actions(playLabel(), true); }
    [[nodiscard]] bool showsFromStart() const { return m_position.resumable(); }
    [[nodiscard]] bool showsVersions() const { return m_core.hasVersions(); }
    [[nodiscard]] bool showsTrailer() const { return TitleDetailCore::showsTrailer(detailTitle()); }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] const QString& sharerName() const { return m_sharerName; }
    [[nodiscard]] QString activityLabel() const;
    [[nodiscard]] QString attribution() const;
    [[nodiscard]] QVariantList moreLike() const { return m_core.moreLike(); }

    // A bar button was selected (by the action's name).
    Q_INVOKABLE void trigger(const QString& id);
    Q_INVOKABLE void playFromStart();
    Q_INVOKABLE void openTrailer();
    Q_INVOKABLE void openOtherVersions();
    // Opens a title of the rail once the page has gone: the caller pops the page right after.
    Q_INVOKABLE void openMoreLike(int index);
    // Loads the full record again (the error body's retry).
    Q_INVOKABLE void retry();

    // The play sequence: `fromStart` starts at 0, otherwise at the carried position when there
    // is one, else where the request resumes by itself. Completes after the player closed and
    // the resume row was refreshed.
    QCoro::Task<> play(bool fromStart);

Q_SIGNALS:
    void changed();
    // An action that restores focus has ended: the bar puts the focus back on its button.
    void actionEnded(const QString& id);
    void trailerEnded();
    void snack(const QString& text);
    void moreLikeChanged();
    void attributionChanged();

private:
    void followInfo();
    void followResume();
    void applyInfo();
    void applyResume();
    [[nodiscard]] TitleKey infoKey() const;
    [[nodiscard]] DetailTitle detailTitle() const;

    QPointer<state::Container> m_container;
    Movie m_listed;
    Movie m_movie;
    std::optional<qint64> m_carried;
    QString m_sharerName;
    TitleDetailCore m_core;
    std::optional<db::WatchHistoryData> m_row;
    PlayPosition m_position;
    bool m_failed{false};
    bool m_loaded{false};
    QPointer<state::FutureCell<Movie>> m_infoCell;
    QPointer<state::FutureCell<std::optional<db::WatchHistoryData>>> m_resumeCell;
};

} // namespace tarvo::features::detail
