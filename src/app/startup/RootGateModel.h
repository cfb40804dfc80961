#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "PlaylistLogin.h"

namespace tarvo::state {
class Container;
class CellBase;
} // namespace tarvo::state

namespace tarvo::app {

// What the base of the app shows: the splash while the start-up task, the playlists and the
// profiles load; the start-up error; onboarding when there is no playlist (unless demo mode is
// on); the edit screen when the active playlist's login cannot be found (it is asked for again
// before the playlist loads); else the main scaffold. Decided anew whenever one of those cells
// changes. Over all of it, the note that a login was kept for this run only.
class RootGateModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY viewChanged)
    Q_PROPERTY(QString splashText READ splashText CONSTANT)
    // The playlist whose login is asked for again, and the words that say why.
    Q_PROPERTY(QString loginPlaylistId READ loginPlaylistId NOTIFY viewChanged)
    Q_PROPERTY(QString loginPrompt READ loginPrompt NOTIFY viewChanged)
    // "" or the note that a login just saved lives only until the program closes.
    Q_PROPERTY(QString loginNotice READ loginNotice NOTIFY loginNoticeChanged)
public:
    enum class View { Splash, Error, Onboarding, Scaffold, LoginNeeded };
    Q_ENUM(View)

    // Without a container: the app's (read when QML completes the element).
    explicit RootGateModel(QObject* parent = nullptr);
    ~RootGateModel() override;

    // Starts watching (QML calls it through componentComplete).
    void attach(state::Container* container);

    [[nodiscard]] View view() const { return m_view; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QString splashText() const;
    [[nodiscard]] QString loginPlaylistId() const { return m_login ? m_login->playlistId : QString(); }
    [[nodiscard]] QString loginPrompt() const;
    [[nodiscard]] QString loginNotice() const { return m_loginNotice; }

    // How long the note stays up unless dismissed.
    static constexpr qint64 kLoginNoticeMs = 15'000;

    // Runs the start-up task again after a failure.
    Q_INVOKABLE void retry();
    // The login was entered again: look again before the playlist loads.
    Q_INVOKABLE void loginEntered();
    // Not now: the main scaffold for the rest of this run, without that playlist's login.
    Q_INVOKABLE void skipLogin();
    Q_INVOKABLE void dismissLoginNotice();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void viewChanged();
    void loginNoticeChanged();

private:
    void decide();
    void watch(state::CellBase& cell);
    void showLoginNotice();

    QPointer<state::Container> m_container;
    std::vector<QMetaObject::Connection> m_connections;
    View m_view{View::Splash};
    QString m_errorMessage;
    std::optional<MissingLogin> m_login;
    QSet<QString> m_skippedLogins;
    QString m_loginNotice;
    quint64 m_noticeTimer{0};
    bool m_deciding{false};
    bool m_again{false};
};

} // namespace tarvo::app
