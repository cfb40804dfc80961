/*
 * Keeps the name shown by the provider-down banner in step with the app's cells. The constructor
 * connects the scope, playlist id, playlist list and health revision to judge(), which works the
 * name out through providerDownName() and signals only when it differs from the stored one. text()
 * is built anew at each read, so a language change needs only the signal and no new judgement.
 */
#include "ProviderDownBannerState.h"

#include "core/i18n/LocaleController.h"
#include "data/repositories/ProviderHealth.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/cells/Cell.h"
#include "state/scope/Scopes.h"

namespace tarvo::features::films {

QString providerDownName(bool scopeIsAll, const std::optional<QString>& vodPlaylistId,
                         const std::vector<db::Playlist>* playlists, bool (*isDown)(const QString&)) {
    // The id is dereferenced only after the tests before it have shown that it holds a value.
    if (scopeIsAll || !vodPlaylistId || vodPlaylistId->isEmpty() || !isDown(*vodPlaylistId)) return {};
    if (!playlists) return {};
    QString name;
    // The loop runs on past a match, so a later row with the same id overwrites the name, even
    // with an empty one.
    for (const db::Playlist& row : *playlists)
        if (row.id == *vodPlaylistId) name = row.name;
    return name;
}

ProviderDownBannerState::ProviderDownBannerState(QObject* parent)
    : ProviderDownBannerState(ui::appContainer(), parent) {}

ProviderDownBannerState::ProviderDownBannerState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Without a container no cell is watched and judge() leaves the name empty, so the banner
    // stays hidden.
    if (m_container) {
        for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
                 &m_container->cell(state::vodScopeIsAllProvider), &m_container->cell(state::vodPlaylistIdProvider),
                 &m_container->cell(state::playlistsProvider)})
            connect(cell, &state::CellBase::changed, this, &ProviderDownBannerState::judge);
    }
    connect(&ProviderHealth::revision(), &ChangeCounter::changed, this, &ProviderDownBannerState::judge);
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &ProviderDownBannerState::changed);
    // The connections report only later changes, so the state at construction has to be judged
    // here.
    judge();
}

void ProviderDownBannerState::judge() {
    QString name;
    if (m_container) {
        const auto& rows = m_container->read(state::playlistsProvider);
        name = providerDownName(m_container->read(state::vodScopeIsAllProvider),
                                m_container->read(state::vodPlaylistIdProvider), rows.value(), &ProviderHealth::isDown);
    }
    if (name == m_name) return;
    m_name = name;
    Q_EMIT changed();
}

QString ProviderDownBannerState::text() const {
    QString out = i18n::LocaleController::instance().tr(QStringLiteral("provider_down_banner"));
    const qsizetype at = out.indexOf(u"{playlist}");
    // The 10 is the length of "{playlist}", braces included; a translation without it is returned
    // unchanged.
    if (at >= 0) out.replace(at, 10, m_name);
    return out;
}

} // namespace tarvo::features::films
