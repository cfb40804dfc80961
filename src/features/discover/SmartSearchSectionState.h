#pragma once

#include "core/utils/QueuedOnce.h"
// The mood-search section of a discover view: the eight mood chips (choosing the selected one
// clears the query), the describe box over the tab's query, and what the results show for a
// query that is not blank: a loading line on its first load only, nothing on failure, a
// no-match line, or the suggestions belt.

#include "features/discover/DiscoverRules.h"
#include "state/search/MoodResults.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tarvo::features::discover {

// Roles: "chipKey", "emoji", "label", "query", "selected".
struct MoodChipRow {
    QString chipKey;
    QString emoji;
    QString label;
    QString query;
    bool selected{false};
    bool operator==(const MoodChipRow&) const = default;
    [[nodiscard]] const QString& key() const { return chipKey; }
    static std::vector<state::RowRole<MoodChipRow>> roles();
};
[[nodiscard]] std::vector<MoodChipRow> moodChipRows(const QString& query);

class SmartSearchSectionState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The Series tab's section (series scope and query); fixed before it starts.
    Q_PROPERTY(bool series READ series WRITE setSeries NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    // The query is not blank: the clear action and the results area show.
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY changed)
    Q_PROPERTY(int body READ body NOTIFY changed)
    // Roles of MoodChipRow.
    Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)
    // Roles of MixedCardRow.
    Q_PROPERTY(QAbstractListModel* cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QStringList loadingPhrases READ loadingPhrases CONSTANT)
    // The discover view's card width (180 at a UI scale of 1) and belt height.
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY changed)
    Q_PROPERTY(double beltHeight READ beltHeight NOTIFY changed)
    // The describe box asks with the built-in keyboard (a TV with its own keyboard on), else with
    // the mood prompt dialog.
    Q_PROPERTY(bool tvDevice READ tvDevice WRITE setTvDevice NOTIFY changed)

public:
    // What shows under the describe box.
    enum Body { Nothing, Loading, NoMatches, Results };
    Q_ENUM(Body)

    explicit SmartSearchSectionState(QObject* parent = nullptr);
    explicit SmartSearchSectionState(state::Container* container, QObject* parent = nullptr);
    ~SmartSearchSectionState() override;

    void classBegin() override {}
    void componentComplete() override { start(); }
    void start();

    [[nodiscard]] bool series() const { return m_series; }
    void setSeries(bool on);
    [[nodiscard]] QString query() const { return m_query; }
    [[nodiscard]] bool hasQuery() const { return !m_query.trimmed().isEmpty(); }
    [[nodiscard]] int body() const { return m_body; }
    [[nodiscard]] QAbstractListModel* chips() { return &m_chips; }
    [[nodiscard]] QAbstractListModel* cards() { return &m_cards; }
    [[nodiscard]] int count() const { return int(m_results.size()); }
    [[nodiscard]] QStringList loadingPhrases() const { return moodLoadingPhrases(); }
    [[nodiscard]] const QList<state::CatalogueTitle>& results() const { return m_results; }
    [[nodiscard]] double cardWidth() const { return 180.0 * m_scale; }
    [[nodiscard]] double beltHeight() const { return 1.5 * cardWidth() + 50; }
    [[nodiscard]] bool tvDevice() const { return m_tv; }
    void setTvDevice(bool on);

    // A chip: the selected one clears the query, another sets its own.
    Q_INVOKABLE void chooseChip(int index);
    // The text of a prompt or keyboard (trimmed; an empty text clears the query).
    Q_INVOKABLE void setQuery(const QString& text);
    Q_INVOKABLE void clearQuery() { setQuery(QString()); }
    Q_INVOKABLE void open(int index);
    // The view-all tile: the suggestions on the results grid.
    Q_INVOKABLE void viewAll();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] const state::StateProvider<QString>& queryCell() const;
    void storeQuery(const QString& text);
    void scheduleRefresh();
    void refresh();

    QPointer<state::Container> m_container;
    bool m_series{false};
    bool m_started{false};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
    bool m_tv{false};
    double m_scale{1.0};
    QString m_query;
    int m_body{Nothing};
    QList<state::CatalogueTitle> m_results;
    state::RowListModel<MoodChipRow> m_chips;
    state::RowListModel<MixedCardRow> m_cards;
    std::vector<QMetaObject::Connection> m_follows;
};

} // namespace tarvo::features::discover
