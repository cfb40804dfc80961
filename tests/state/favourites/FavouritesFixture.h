#pragma once

// The catalogue fixture over a database file of its own, with the repositories' write paths for
// favourites and groups and a look at the hidden lists as the preferences hold them.

#include "data/database/AppDatabase.h"
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/hidden/HiddenContent.h"

#include <QJsonArray>
#include <QTemporaryDir>

namespace tarvo::test {

// First base: the folder goes only after the container has closed the database in it.
struct FavouritesStoreFolder {
    QTemporaryDir dir;
};

struct FavouritesFixture : FavouritesStoreFolder, CatalogueFixture {
    FavouritesFixture() {
        fx.container.overrideWith(
            state::appDatabaseProvider,
            [opened = fx.gone.opened, path = dir.filePath(QStringLiteral("store.sqlite"))](state::Ref& ref) {
                auto database = state::openAppDatabase(ref, {path});
                *opened = database;
                return database;
            });
    }

    db::AppDatabase& database() { return *fx.container.read(state::appDatabaseProvider); }

    void addFavourite(const QString& type, const QString& id, const QString& playlist, std::optional<QString> title,
                      std::optional<QString> category = std::nullopt, bool adult = false) {
        FavouriteItem item;
        item.contentType = type;
        item.contentId = id;
        item.playlistId = playlist;
        item.title = std::move(title);
        item.categoryId = std::move(category);
        item.isAdult = adult;
        await(fx.container.read(state::favouritesRepositoryProvider)->add(std::move(item)));
    }

    // Stored before the lists are first read, as a hiding screen leaves them.
    void hide(const QString& list, const QString& playlist, const QStringList& ids) {
        fx.prefs->setValue(list + state::kHiddenScopeSeparator + playlist, QJsonArray::fromStringList(ids));
        fx.container.read(state::hiddenRevisionProvider).bump();
    }
};

} // namespace tarvo::test
