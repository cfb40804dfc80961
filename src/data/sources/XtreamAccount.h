#pragma once

#include <QVariantMap>

#include <optional>

namespace tarvo {

// A provider account as its "user_info" object reported it.
class XtreamAccount {
public:
    explicit XtreamAccount(QVariantMap userInfo = {});

    // The "user_info" object as received.
    [[nodiscard]] const QVariantMap& userInfo() const { return m_userInfo; }
    // "max_connections" read tolerantly; none when missing or unreadable.
    [[nodiscard]] std::optional<qint64> maxConnections() const { return m_maxConnections; }
    // "exp_date" (epoch seconds) read tolerantly; none when missing or unreadable.
    [[nodiscard]] std::optional<qint64> expiryEpoch() const { return m_expiryEpoch; }

private:
    QVariantMap m_userInfo;
    std::optional<qint64> m_maxConnections;
    std::optional<qint64> m_expiryEpoch;
};

} // namespace tarvo
