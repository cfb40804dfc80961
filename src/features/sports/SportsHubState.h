#pragma once

// The sports hub: the sports headlines beside the ways into live TV and the guide, 17 sport chips,
// and under them either the "For you" mix (the latest results, sport on demand from the user's
// playlist, featured archive clips) or the archive rows of the chosen sport. Also the pages it
// opens: one archive category as a grid, and the search over the archive. Every list follows its
// cell; the pages only lay out.

#include "core/utils/Clock.h"
#include "core/utils/QueuedOnce.h"
#include "state/lists/RowListModel.h"
#include "state/sports/SportsData.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>

namespace tarvo::features::sports {

struct SportChip {
    QString labelKey; // translation key of the chip's name
    QString icon;
    QColor colour;
    QStringList categories;
};
// The chips in their order; the first is "For you".
[[nodiscard]] const QList<SportChip>& sportChips();

// A chip. Roles: "index", "label", "glyph", "tint", "selected".
struct SportChipRow {
    int index{0};
    QString label;
    QString icon;
    QColor tint;
    bool selected{false};
    bool operator==(const SportChipRow&) const = default;
    [[nodiscard]] int key() const { return index; }
    static std::vector<state::RowRole<SportChipRow>> roles();
};

// A clip card. Roles: "list" (the list it plays with), "source" (its place there), "clipId",
// "title", "subtitle", "thumb".
struct SportClipRow {
    QString list;
    int source{0};
    QString clipId;
    QString title;
    QString subtitle;
    QString thumb;
    bool operator==(const SportClipRow&) const = default;
    [[nodiscard]] QString key() const { return list + u'#' + QString::number(source); }
    static std::vector<state::RowRole<SportClipRow>> roles();
};

// A belt of clips. Roles: "beltId", "heading" (empty: no header), "category", "viewAll" (the
// category holds more than the rows show), "clips" (a model of SportClipRow).
struct SportBeltRow {
    QString beltId;
    QString title;
    QString category;
    bool viewAll{false};
    QObject* clips{nullptr};
    bool operator==(const SportBeltRow&) const = default;
    [[nodiscard]] QString key() const { return beltId; }
    static std::vector<state::RowRole<SportBeltRow>> roles();
};

// A film of sport on demand. Roles: "source", "title", "poster".
struct SportFilmRow {
    int source{0};
    QString title;
    QString poster;
    bool operator==(const SportFilmRow&) const = default;
    [[nodiscard]] int key() const { return source; }
    static std::vector<state::RowRole<SportFilmRow>> roles();
};

// One slot of the results page. Roles: "slot", "filled", "competition", "homeTeam", "awayTeam",
// "homeScore", "awayScore", "homeBadge", "awayBadge".
struct ResultSlotRow {
    int slot{0};
    bool filled{false};
    QString competition;
    QString homeTeam;
    QString awayTeam;
    QString homeScore;
    QString awayScore;
    QString homeBadge;
    QString awayBadge;
    bool operator==(const ResultSlotRow&) const = default;
    [[nodiscard]] int key() const { return slot; }
    static std::vector<state::RowRole<ResultSlotRow>> roles();
};

// The latest results: three cards a page, the next page every 9 s while no card has focus.
class ResultsRailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sports hub")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int pages READ pages NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* cards READ cards CONSTANT)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY changed)
    // The detail of the card last opened.
    Q_PROPERTY(QString detailTitle READ detailTitle NOTIFY detailChanged)
    Q_PROPERTY(QString detailWhen READ detailWhen NOTIFY detailChanged)
    Q_PROPERTY(int detailOutcome READ detailOutcome NOTIFY detailChanged) // 0, 1, -1; 2: none
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
public:
    static constexpr qint64 kRotateMs = 9'000;

    explicit ResultsRailState(state::Container* container, QObject* parent = nullptr);
    ~ResultsRailState() override;

    [[nodiscard]] bool shown() const { return !m_entries.isEmpty(); }
    [[nodiscard]] int pages() const { return state::resultPages(m_entries.size()); }
    [[nodiscard]] int page() const { return state::resultPageFor(m_tick, m_entries.size()); }
    [[nodiscard]] QAbstractListModel* cards() { return &m_slots; }
    [[nodiscard]] bool focused() const { return m_focused; }
    void setFocused(bool focused);
    [[nodiscard]] const QList<state::ResultEntry>& entries() const { return m_entries; }
    [[nodiscard]] QString detailTitle() const { return m_detailTitle; }
    [[nodiscard]] QString detailWhen() const { return m_detailWhen; }
    [[nodiscard]] int detailOutcome() const { return m_detailOutcome; }
    [[nodiscard]] QVariantMap detail() const { return m_detail; }

    // The card in `slot` of the page shown: true when it has a detail to show (then set).
    Q_INVOKABLE bool openDetail(int slot);

Q_SIGNALS:
    void changed();
    void detailChanged();
    // The rotation turned to the next page.
    void pageTurned();

private:
    void refresh();
    void publishPage();
    void arm();

    QPointer<state::Container> m_container;
    QList<state::ResultEntry> m_entries;
    int m_tick{0};
    bool m_focused{false};
    std::optional<Clock::TimerId> m_timer;
    state::RowListModel<ResultSlotRow> m_slots;
    QString m_detailTitle;
    QString m_detailWhen;
    int m_detailOutcome{2};
    QVariantMap m_detail;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

class SportsHubState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sports hub's presenter")
    Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)
    Q_PROPERTY(QStringList headlines READ headlines NOTIFY headlinesChanged)
    Q_PROPERTY(QStringList stamps READ stamps NOTIFY headlinesChanged)
    // The belts under the chips: "For you" shows the featured clips here, a sport its rows.
    Q_PROPERTY(QAbstractListModel* belts READ belts CONSTANT)
    Q_PROPERTY(QAbstractListModel* films READ films CONSTANT)
    Q_PROPERTY(int filmCount READ filmCount NOTIFY filmsChanged)
    // The results rail while "For you" shows; none otherwise.
    Q_PROPERTY(QObject* results READ results NOTIFY selectedChanged)
public:
    SportsHubState(state::Container* container, QObject* parent = nullptr);
    ~SportsHubState() override;

    [[nodiscard]] int selected() const { return m_selected; }
    [[nodiscard]] QAbstractListModel* chips() { return &m_chips; }
    [[nodiscard]] QStringList headlines() const { return m_headlines; }
    [[nodiscard]] QStringList stamps() const { return m_stamps; }
    [[nodiscard]] QAbstractListModel* belts() { return &m_belts; }
    [[nodiscard]] QAbstractListModel* films() { return &m_films; }
    [[nodiscard]] int filmCount() const { return int(m_filmList.size()); }
    [[nodiscard]] QObject* results() const { return m_results.get(); }
    [[nodiscard]] const state::RowListModel<SportBeltRow>& beltRows() const { return m_belts; }
    [[nodiscard]] QList<state::ArchiveClip> listOf(const QString& list) const;

    // True when the chip changed (the page then moves focus to it).
    Q_INVOKABLE bool select(int index);
    // Plays the clip at `source` of a list with that list as related clips.
    Q_INVOKABLE void play(const QString& list, int source);
    Q_INVOKABLE void playFilm(int source);
    Q_INVOKABLE void openCategory(const QString& category);
    Q_INVOKABLE void openSearch();
    // Asks the scaffold for the Live TV tab (the page then closes itself).
    Q_INVOKABLE void liveTv();
    Q_INVOKABLE void openGuide();

Q_SIGNALS:
    void selectedChanged();
    void headlinesChanged();
    void filmsChanged();

private:
    void refresh();
    void refreshHeadlines();
    void refreshFilms();
    SportBeltRow beltOf(const QString& beltId, const QString& title, const QString& category, bool viewAll,
                        const QList<state::ArchiveClip>& shown, const QString& list);

    QPointer<state::Container> m_container;
    int m_selected{0};
    state::RowListModel<SportChipRow> m_chips;
    state::RowListModel<SportBeltRow> m_belts;
    state::RowListModel<SportFilmRow> m_films;
    std::map<QString, std::unique_ptr<state::RowListModel<SportClipRow>>> m_beltModels;
    std::map<QString, QList<state::ArchiveClip>> m_lists;
    QList<Movie> m_filmList;
    QStringList m_headlines;
    QStringList m_stamps;
    std::unique_ptr<ResultsRailState> m_results;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

// One archive category as a grid.
class ArchiveCategoryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sports hub")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* clips READ clips CONSTANT)
public:
    ArchiveCategoryState(state::Container* container, QString category, QObject* parent = nullptr);
    [[nodiscard]] QString title() const { return m_category; }
    // "7 to watch".
    [[nodiscard]] QString countLine() const { return QString::number(m_list.size()) + QStringLiteral(" to watch"); }
    [[nodiscard]] QAbstractListModel* clips() { return &m_clips; }
    Q_INVOKABLE void play(int source);
    // Columns for a width: 4 from 900 px, 3 from 620 px, else 2.
    Q_INVOKABLE static int columnsFor(qreal width) { return width >= 900 ? 4 : (width >= 620 ? 3 : 2); }

Q_SIGNALS:
    void changed();

private:
    void refresh();
    QPointer<state::Container> m_container;
    QString m_category;
    QList<state::ArchiveClip> m_list;
    state::RowListModel<SportClipRow> m_clips;
};

// The search over the archive's clips.
class SportsSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sports hub")
    // "none" (fewer than two letters), "empty" (nothing matched) or "results".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* results READ results CONSTANT)
public:
    explicit SportsSearchState(state::Container* container, QObject* parent = nullptr);
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QAbstractListModel* results() { return &m_results; }
    [[nodiscard]] const QList<state::ArchiveClip>& found() const { return m_found; }
    Q_INVOKABLE void setQuery(const QString& text);
    Q_INVOKABLE void play(int source);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    QPointer<state::Container> m_container;
    QString m_query;
    QString m_status{QStringLiteral("none")};
    QList<state::ArchiveClip> m_found;
    state::RowListModel<SportClipRow> m_results;
};

// The rows of clips a category block shows: at most 50, ten a row.
[[nodiscard]] QList<QList<state::ArchiveClip>> categoryRows(const QList<state::ArchiveClip>& clips);
// The featured clips: two of each category, the biggest categories first, at most 20.
[[nodiscard]] QList<state::ArchiveClip> featuredClips(const state::ArchiveByCategory& archive);
// The archive clips whose title, category or subtitle holds the query (two letters or more).
[[nodiscard]] QList<state::ArchiveClip> searchArchive(const QList<state::ArchiveClip>& clips, const QString& query);

// Pushes the hub (under `activity` when the caller has one, as Home's discover card does);
// completes when it closed.
QCoro::Task<> showSportsHub(QPointer<state::Container> container, QString activity = {});

} // namespace tarvo::features::sports
