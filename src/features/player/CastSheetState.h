#pragma once

// The cast sheet's behaviour: it searches the network for receivers (unless one is already
// connected), connects the chosen one and loads the item (a refused item is not retried, a failed
// connection is tried once more after 700 ms), shows the connected receiver with its stop action,
// and tells the caller how it closed. The cast button beside it shows while a receiver casts.

#include "features/player/CastServiceCell.h"
#include "state/lists/RowListModel.h"
#include "state/prefs/PrefHolders.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::features::player {

struct CastDeviceRow {
    QString instanceName;
    QString displayName;
    bool operator==(const CastDeviceRow&) const = default;
    [[nodiscard]] const QString& key() const { return instanceName; }
    // Roles: "instanceName" (string), "displayName" (string).
    static std::vector<state::RowRole<CastDeviceRow>> roles() {
        return {{"instanceName", &CastDeviceRow::instanceName}, {"displayName", &CastDeviceRow::displayName}};
    }
};

class CastSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What is to be cast; set before begin(). An empty url is what the cast button opens with.
    Q_PROPERTY(bool isLive MEMBER m_isLive)
    Q_PROPERTY(QString url MEMBER m_url)
    Q_PROPERTY(QString contentId MEMBER m_contentId)
    Q_PROPERTY(double startMs MEMBER m_startMs)
    Q_PROPERTY(QString itemTitle MEMBER m_title)
    Q_PROPERTY(QString itemSubtitle MEMBER m_subtitle)

    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // There is an item to cast: without one (the cast button's sheet) receivers are listed only.
    Q_PROPERTY(bool canCast READ canCast NOTIFY changed)
    Q_PROPERTY(QString connectingName READ connectingName NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString warningText READ warningText NOTIFY changed)
    // Said until the first cast that started while it showed: without the relay the receiver is
    // handed the stream's own address, login included. Empty once seen, with the relay on, or
    // when there is nothing to cast.
    Q_PROPERTY(QString addressNotice READ addressNotice NOTIFY changed)
    Q_PROPERTY(QString connectedName READ connectedName NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // The receivers of the last search (roles: see CastDeviceRow).
    Q_PROPERTY(QAbstractListModel* devices READ devices CONSTANT)

public:
    enum Result { NoResult, Started, Stopped };
    Q_ENUM(Result)

    static constexpr qint64 kRetryPauseMs = 700;
    static inline const QString kAddressNoticeSeen = QStringLiteral("cast_address_notice_seen");

    explicit CastSheetState(QObject* parent = nullptr);
    ~CastSheetState() override;

    // The sheet came up: search unless a receiver is connected.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void search();
    Q_INVOKABLE void choose(const QString& instanceName);
    Q_INVOKABLE void stop();
    // The sheet closed by other means (back, a tap outside): no result; running work is dropped.
    Q_INVOKABLE void dismiss();

    [[nodiscard]] bool connected() const;
    [[nodiscard]] bool searching() const { return m_searching; }
    [[nodiscard]] bool busy() const { return !m_connectingName.isEmpty(); }
    [[nodiscard]] bool canCast() const { return !m_url.trimmed().isEmpty(); }
    [[nodiscard]] const QString& connectingName() const { return m_connectingName; }
    [[nodiscard]] const QString& errorText() const { return m_error; }
    [[nodiscard]] QString headerTitle() const;
    [[nodiscard]] QString warningText() const;
    [[nodiscard]] QString addressNotice() const;
    [[nodiscard]] QString connectedName() const;
    [[nodiscard]] bool empty() const { return m_devices.rows().empty(); }
    [[nodiscard]] QAbstractListModel* devices() { return &m_devices; }
    [[nodiscard]] bool shown() const { return m_shown; }

    // Run, and waited for, before the chosen receiver is asked to load the item: a player that
    // kept its live picture behind the sheet gives up the provider's line there.
    void setBeforeLoad(std::function<QCoro::Task<>()> beforeLoad) { m_beforeLoad = std::move(beforeLoad); }

Q_SIGNALS:
    void changed();
    // The sheet is to close with this result.
    void finished(tarvo::features::player::CastSheetState::Result result);

private:
    CastServiceCell* cell();
    QCoro::Task<> runSearch();
    QCoro::Task<> runConnect(cast::CastReceiver receiver);
    QCoro::Task<> runStop();
    void close(Result result);

    bool m_isLive{false};
    QString m_url;
    QString m_contentId;
    double m_startMs{0};
    QString m_title;
    QString m_subtitle;

    std::function<QCoro::Task<>()> m_beforeLoad;
    QPointer<CastServiceCell> m_cell;
    std::optional<state::CastMiss> m_miss;
    QList<cast::CastReceiver> m_receivers;
    state::RowListModel<CastDeviceRow> m_devices;
    bool m_searching{true};
    bool m_shown{true};
    bool m_noticeSeen{false};
    QString m_connectingName;
    QString m_error;
};

// The cast button's state: shown only while a receiver casts.
class CastButtonState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool casting READ casting NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)

public:
    explicit CastButtonState(QObject* parent = nullptr);

    [[nodiscard]] bool casting() const;
    [[nodiscard]] QString tooltip() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<CastServiceCell> m_cell;
};

} // namespace tarvo::features::player
