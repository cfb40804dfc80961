#pragma once

// The bar of running recordings along the bottom of the tab content: one chip per record-now and
// per running scheduled row, with the elapsed time; a chip opens a sheet to watch or stop it.
// It also takes over recorder rows the app does not list yet, and when that fills the provider
// line of an open player, says why the player closed.

#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

struct RecordingChip {
    enum class Kind { RecordNow, Scheduled };
    Kind kind{Kind::RecordNow};
    qint64 id{0};
    QString streamId;
    QString title;
    QString elapsed; // empty when the start is unknown
    QString relayUrl;

    bool operator==(const RecordingChip&) const = default;
    [[nodiscard]] std::pair<int, qint64> key() const { return {static_cast<int>(kind), id}; }
    // Roles: "title" (string), "elapsed" (string, "" when the start is unknown).
    static std::vector<state::RowRole<RecordingChip>> roles() {
        return {{"title", &RecordingChip::title}, {"elapsed", &RecordingChip::elapsed}};
    }
};

class RecordingBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // One row per chip, record-nows first (roles: see RecordingChip).
    Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)
    Q_PROPERTY(bool sheetVisible READ sheetVisible NOTIFY changed)
    Q_PROPERTY(QString sheetHeading READ sheetHeading NOTIFY changed)
    Q_PROPERTY(bool sheetCanWatch READ sheetCanWatch NOTIFY changed)
    Q_PROPERTY(bool lineDialogVisible READ lineDialogVisible NOTIFY changed)
    Q_PROPERTY(QString lineDialogBody READ lineDialogBody NOTIFY changed)
    Q_PROPERTY(bool lineDialogCanWatch READ lineDialogCanWatch NOTIFY changed)
public:
    // Reads the app container.
    explicit RecordingBarState(QObject* parent = nullptr);
    RecordingBarState(state::Container* container, QObject* parent);
    ~RecordingBarState() override;

    [[nodiscard]] bool shown() const { return !m_chips.rows().empty(); }
    [[nodiscard]] const std::vector<RecordingChip>& chipRows() const { return m_chips.rows(); }
    [[nodiscard]] QAbstractListModel* chips() { return &m_chips; }
    [[nodiscard]] bool tickerRunning() const { return m_ticker != 0; }
    [[nodiscard]] bool adopting() const { return m_adopting; }

    [[nodiscard]] bool sheetVisible() const { return m_sheet.has_value(); }
    [[nodiscard]] QString sheetHeading() const;
    [[nodiscard]] bool sheetCanWatch() const { return m_sheet && !m_sheet->relayUrl.isEmpty(); }
    [[nodiscard]] bool lineDialogVisible() const { return m_lineDialog.has_value(); }
    [[nodiscard]] QString lineDialogBody() const;
    [[nodiscard]] bool lineDialogCanWatch() const { return m_lineDialog && !m_lineDialog->relayUrl.isEmpty(); }

    // Rebuilds from the recorder's lists (also every second while anything records or is scheduled).
    Q_INVOKABLE void refresh();

    Q_INVOKABLE void openSheet(int index);
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE void watchSelected();
    Q_INVOKABLE void stopSelected();
    Q_INVOKABLE void lineDialogWatch();
    Q_INVOKABLE void lineDialogDismiss();

Q_SIGNALS:
    void changed();
    // The scaffold selects the Live tab.
    void showLiveRequested();
    void snackRequested(const QString& text);

private:
    [[nodiscard]] RecordingsSeam& recordings() const;
    void armTicker(bool wanted);
    void tick();
    QCoro::Task<void> adopt();
    QCoro::Task<void> watchAndReturn(RecordingChip chip);
    QCoro::Task<void> stop(RecordingChip chip);

    state::Container* m_container;
    state::RowListModel<RecordingChip> m_chips;
    quint64 m_ticker{0};
    bool m_adopting{false};
    std::optional<RecordingChip> m_sheet;
    std::optional<ActiveRecordingRow> m_lineDialog;
};

} // namespace tarvo::app
