#pragma once

// The linked-devices page: this device's own link code and PIN (copy, a new pair), linking to
// another device by its code and PIN, the household's devices with what each is watching,
// unlinking, and a sync run at once. One service action runs at a time (busy); every message is
// a text for the page's snack bar. The code, the PIN and the device key are never logged.

#include "data/api/TarvonetRecords.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::devices {

struct LinkedDeviceRow {
    QString deviceId;
    QString name;
    QString watching; // the watching line, empty when none is shown
    bool direct{true};
    bool operator==(const LinkedDeviceRow&) const = default;
    [[nodiscard]] const QString& key() const { return deviceId; }
    static std::vector<state::RowRole<LinkedDeviceRow>> roles() {
        return {{"deviceId", &LinkedDeviceRow::deviceId},
                {"name", &LinkedDeviceRow::name},
                {"watching", &LinkedDeviceRow::watching},
                {"direct", &LinkedDeviceRow::direct}};
    }
};

class LinkedDevicesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QString pin READ pin NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* devices READ devices CONSTANT)
    Q_PROPERTY(int linkedCount READ linkedCount NOTIFY changed)

public:
    // The longest wait for a sync that runs already: 60 looks, 500 ms apart.
    static constexpr int kSyncWaitLooks = 60;
    static constexpr qint64 kSyncWaitStepMs = 500;

    explicit LinkedDevicesState(QObject* parent = nullptr);
    explicit LinkedDevicesState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool hasCode() const { return m_code.has_value(); }
    [[nodiscard]] QString code() const { return m_code ? m_code->code : QString(); }
    [[nodiscard]] QString pin() const { return m_code ? m_code->pin : QString(); }
    [[nodiscard]] QAbstractListModel* devices() { return &m_rows; }
    [[nodiscard]] int linkedCount() const { return int(m_rows.rows().size()); }
    [[nodiscard]] const std::vector<LinkedDeviceRow>& rows() const { return m_rows.rows(); }

    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void newCode();
    Q_INVOKABLE void claim(const QString& code, const QString& pin);
    Q_INVOKABLE void unlink(const QString& deviceId, const QString& name);
    Q_INVOKABLE void syncNow();

    QCoro::Task<> load();
    // `confirmed` none: the question is asked on the root navigator.
    QCoro::Task<> newCodeTask(std::optional<bool> confirmed = std::nullopt);
    QCoro::Task<> claimTask(QString code, QString pin);
    QCoro::Task<> unlinkTask(QString deviceId, QString name, std::optional<bool> confirmed = std::nullopt);
    QCoro::Task<> syncNowTask();

Q_SIGNALS:
    void changed();
    void message(const QString& text);
    // A link was made: the page clears both fields.
    void linked();
    // An action ended, whatever came of it (tests wait on it).
    void flowDone();

private:
    void setBusy(bool busy);
    void rebuildRows();

    QPointer<state::Container> m_container;
    bool m_loading{true};
    bool m_busy{false};
    std::optional<tarvonet::LinkCode> m_code;
    QList<tarvonet::LinkedDevice> m_linked;
    state::RowListModel<LinkedDeviceRow> m_rows;
};

} // namespace tarvo::features::devices
