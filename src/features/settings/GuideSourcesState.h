#pragma once

// The guide sources page: the active playlist's own XMLTV addresses, each with what its last
// download brought and when; adding one (http and https only), removing one and updating the
// guide now through the program's one guide ingest.

#include "SettingsQuestion.h"
#include "data/database/AppDatabase.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::features::settings {

struct GuideSourceRow {
    QString id;
    QString label;
    QString address;
    // The last error, or "N programmes · 5m ago", or "Not loaded yet".
    QString subtitle;
    bool failed{false};
    bool operator==(const GuideSourceRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "sourceId", "label", "address", "subtitle" (strings), "failed" (bool).
    static std::vector<state::RowRole<GuideSourceRow>> roles();
};

// A stored source as its row shows it at `nowSecs`.
[[nodiscard]] GuideSourceRow guideSourceRowOf(const db::EpgSource& source, qint64 nowSecs);

class GuideSourcesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasPlaylist READ hasPlaylist NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* sources READ sources CONSTANT)
    Q_PROPERTY(int sourceCount READ sourceCount NOTIFY changed)

public:
    explicit GuideSourcesState(QObject* parent = nullptr);
    explicit GuideSourcesState(state::Container* container, QObject* parent = nullptr);
    ~GuideSourcesState() override;

    [[nodiscard]] bool hasPlaylist() const { return !m_playlistId.isEmpty(); }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QAbstractListModel* sources() { return &m_rows; }
    [[nodiscard]] int sourceCount() const { return int(m_rows.rows().size()); }
    [[nodiscard]] const std::vector<GuideSourceRow>& rows() const { return m_rows.rows(); }

    void setAsk(AskFn ask) { m_ask = std::move(ask); }

    Q_INVOKABLE void add();
    // "Update now" (forced); nothing while the page's own update runs.
    Q_INVOKABLE void updateNow();
    // A source's row: its address, with Close and Remove.
    Q_INVOKABLE void openSource(const QString& id);

    QCoro::Task<> addTask();
    // The number of programmes loaded; none when nothing ran. A failure of the ingest passes on.
    QCoro::Task<std::optional<int>> refresh(bool force);
    QCoro::Task<> openSourceTask(QString id);

Q_SIGNALS:
    void changed();
    void message(const QString& text);
    void flowDone();

private:
    void follow();
    void showSources(const std::vector<db::EpgSource>& sources);

    QPointer<state::Container> m_container;
    AskFn m_ask{askOnScreen};
    QString m_playlistId;
    std::shared_ptr<db::AppDatabase> m_database;
    db::AppDatabase::Watch<std::vector<db::EpgSource>> m_watch;
    state::RowListModel<GuideSourceRow> m_rows;
    bool m_busy{false};
};

} // namespace tarvo::features::settings
