#pragma once

// The pages of other features that the settings open: the playlist form (adding one, or editing
// one with the account's PIN) and the legal notice in its settings form. The app installs them
// over `state::openPlaylistFormProvider` and `state::openLegalNoticeProvider`.

#include <QObject>
#include <QQuickItem>
#include <QString>

#include <QCoroTask>

namespace tarvo::app {

class SettingsPagesPresenter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Each pushes its page and completes when it has gone (at once when it could not be shown).
    QCoro::Task<> showPlaylistForm(QString playlistId, QString pin);
    QCoro::Task<> showLegalNotice();
    // The settings' playlists page on its own (the expiry notice opens it); not waited for.
    static void showPlaylistsSection();

Q_SIGNALS:
    // The playlist form is up (tests reach its controller through it).
    void playlistFormShown(QQuickItem* page);

private Q_SLOTS:
    void closeSender();
    void backFromSender();
};

} // namespace tarvo::app
