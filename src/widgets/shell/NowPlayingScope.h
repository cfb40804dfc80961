#pragma once

// Publishes what an audio player (radio, podcast, audiobook) plays as this device's now-watching
// record while the player is shown, renewed every 45 s so the heartbeat keeps counting it as
// fresh; the record goes with the player unless another player has stamped its own meanwhile.

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

class NowPlayingScope : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
public:
    static constexpr qint64 kRestampMs = 45'000;

    explicit NowPlayingScope(QObject* parent = nullptr);
    NowPlayingScope(state::Container* container, QObject* parent);
    ~NowPlayingScope() override;

    [[nodiscard]] const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void titleChanged();

private:
    void stamp();
    void restamp();
    [[nodiscard]] bool cellHoldsOurs() const;

    state::Container* m_container{nullptr};
    QString m_title;
    bool m_started{false};
    std::uint64_t m_timer{0};
};

} // namespace tarvo::ui
