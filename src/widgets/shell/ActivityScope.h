#pragma once

// Publishes what the user is doing ("🎬 Alien") as the current activity while the page that holds
// it is alive, for the heartbeat; the activity before it comes back when the page goes, unless
// another screen has published its own meanwhile.

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

class ActivityScope : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
public:
    explicit ActivityScope(QObject* parent = nullptr);
    ActivityScope(state::Container* container, QObject* parent);
    ~ActivityScope() override;

    [[nodiscard]] const QString& label() const { return m_label; }
    void setLabel(const QString& label);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void labelChanged();

private:
    void publish();

    state::Container* m_container{nullptr};
    QString m_label;
    std::optional<QString> m_previous;
    bool m_complete{false};
    bool m_published{false};
};

} // namespace tarvo::ui
