#pragma once

// The heartbeat host of the root chain: from the moment the first-run notice is acknowledged
// until the root gate goes, it reports this device's presence to the maker's service.

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarvo::state {
class HeartbeatHost;
}

namespace tarvo::app {

class HeartbeatHostState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    explicit HeartbeatHostState(QObject* parent = nullptr);
    ~HeartbeatHostState() override;

    void classBegin() override {}
    void componentComplete() override;

    [[nodiscard]] state::HeartbeatHost* host() const { return m_host.get(); }

private:
    std::unique_ptr<state::HeartbeatHost> m_host;
};

} // namespace tarvo::app
