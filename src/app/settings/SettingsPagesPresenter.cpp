/*
 * Pushes QML pages onto the root navigator for the settings. The two coroutines give up when there
 * is no page engine or the push yields no page; otherwise they stay suspended until the page has
 * gone, so a caller that awaits them resumes after the visit. The form's own signals return
 * through the two slots, which ask the root navigator to take the page away.
 */
#include "app/settings/SettingsPagesPresenter.h"

#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::app {

QCoro::Task<> SettingsPagesPresenter::showPlaylistForm(QString playlistId, QString pin) {
    if (!ui::rootPageEngine()) co_return;
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Onboarding"_s,
                                                  u"AddPlaylistScreen"_s,
                                                  u"qrc:/onboarding/SettingsPlaylistFormRoute.qml"_s,
                                                  {{u"objectName"_s, u"settingsPlaylistForm"_s},
                                                   {u"showAppBar"_s, true},
                                                   {u"playlistId"_s, playlistId},
                                                   {u"pin"_s, pin}}},
                                                 u"SETTINGS"_s);
    if (!page) co_return;
    // A save closes the form; its title bar's arrow goes back the way the back keys do.
    QObject::connect(page, SIGNAL(done()), this, SLOT(closeSender()));
    // The signals are named as strings because the page is known here only as a QQuickItem. Qt
    // looks them up at run time, so renaming one in the QML gives a warning and a dead connection,
    // not a compile error.
    QObject::connect(page, SIGNAL(back()), this, SLOT(backFromSender()));
    // Comes after the connections and before the wait, so a listener receives a page whose signals
    // already work.
    Q_EMIT playlistFormShown(page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<> SettingsPagesPresenter::showLegalNotice() {
    if (!ui::rootPageEngine()) co_return;
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Legal"_s,
                                                  u"DisclaimerScreen"_s,
                                                  u"qrc:/legal/SettingsNoticeRoute.qml"_s,
                                                  {{u"objectName"_s, u"settingsLegalNotice"_s}}},
                                                 u"SETTINGS"_s);
    if (!page) co_return;
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

void SettingsPagesPresenter::showPlaylistsSection() {
    (void)ui::pushRootPage({u"TarvoTV.Settings"_s,
                            u"PlaylistsSection"_s,
                            u"qrc:/settings/PlaylistsRoute.qml"_s,
                            {{u"objectName"_s, u"playlistsSection"_s}}},
                           u"SETTINGS"_s);
}

// sender() is set only while a signal is being delivered to this slot; a direct call finds no page
// and does nothing.
void SettingsPagesPresenter::closeSender() {
    auto* page = qobject_cast<QQuickItem*>(sender());
    if (auto* nav = ui::RootNavigator::root(); nav && page) nav->remove(page);
}

// Does not look at the sender: the navigator decides what maybePop() takes away.
void SettingsPagesPresenter::backFromSender() {
    if (auto* nav = ui::RootNavigator::root()) nav->maybePop();
}

} // namespace tarvo::app
