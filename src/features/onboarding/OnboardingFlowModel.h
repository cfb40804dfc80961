#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// The first-run flow's state: the step shown (add a playlist, then personalise the profile)
// and the profile the personalise step edits ("default", else the first; empty while none).
class OnboardingFlowModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString profileId READ profileId NOTIFY profileChanged)
public:
    enum class Step { AddPlaylist, Personalise };
    Q_ENUM(Step)

    explicit OnboardingFlowModel(QObject* parent = nullptr);

    void attach(state::Container* container);
    [[nodiscard]] Step step() const { return m_step; }
    [[nodiscard]] QString profileId() const { return m_profileId; }

    // The add-playlist step finished: on to personalising.
    Q_INVOKABLE void playlistAdded();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void stepChanged();
    void profileChanged();

private:
    void readProfiles();

    QPointer<state::Container> m_container;
    QMetaObject::Connection m_watch;
    Step m_step{Step::AddPlaylist};
    QString m_profileId;
};

} // namespace tarvo::ui
