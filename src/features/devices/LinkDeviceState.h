#pragma once

// The account-and-device page: this device's identity on the service (id and key, each
// copyable), the account page bound to this device (as a QR code and in the browser) and
// whether the account counts the device as linked.

#include "data/api/TarvonetRecords.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::devices {

// The secure-store entry holding whether the last answered account check found the device linked.
inline const QString kLastLinkedKey = QStringLiteral("tarvonet_account_linked");

class LinkDeviceState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "failed" or "ready".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    // "checking", "active" or "notLinked".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The account's device limit; -1 when not known.
    Q_PROPERTY(int deviceLimit READ deviceLimit NOTIFY changed)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed)
    Q_PROPERTY(QString deviceKey READ deviceKey NOTIFY changed)
    // What the QR code holds and the website button opens.
    Q_PROPERTY(QString accountAddress READ accountAddress NOTIFY changed)
    // The account page without this device's identity: the text under the code.
    Q_PROPERTY(QString accountAddressShown READ accountAddressShown NOTIFY changed)

public:
    explicit LinkDeviceState(QObject* parent = nullptr);
    explicit LinkDeviceState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] int deviceLimit() const { return m_limit ? int(*m_limit) : -1; }
    [[nodiscard]] QString deviceId() const;
    [[nodiscard]] QString deviceKey() const { return m_link.deviceKey; }
    [[nodiscard]] QString accountAddress() const;
    [[nodiscard]] QString accountAddressShown() const;

    // The identity and the account status again (retry, pull to refresh).
    Q_INVOKABLE void reload();
    // The account status again.
    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void openWebsite();
    // Puts the value on the clipboard; says so with the card's label. Nothing for an empty value.
    Q_INVOKABLE void copy(const QString& label, const QString& value);

    QCoro::Task<> loadTask();
    QCoro::Task<> statusTask();

Q_SIGNALS:
    void changed();
    // A text to show in the page's snack bar.
    void message(const QString& text);
    // A load or a status check ended (tests wait on it).
    void settled();

private:
    QPointer<state::Container> m_container;
    QString m_phase{QStringLiteral("loading")};
    QString m_status{QStringLiteral("checking")};
    std::optional<qint64> m_limit;
    tarvonet::LinkInfo m_link;
    int m_generation{0};
};

} // namespace tarvo::features::devices
