#pragma once

// Another device of the household in the same test process: everything of its own but the
// process (a state container wired by the app's wiring, on a profile folder, database, keyring
// and device id of its own), talking to the same service fake as the program under test.

#include "app/startup/AppWiring.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "data/database/AppDatabase.h"
#include "data/device/DeviceRepository.h"
#include "fakes/FakeSecureBackend.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/sync/CrossDeviceSync.h"
#include "support/Async.h"

#include <QTemporaryDir>

#include <memory>

namespace tarvo::test {

struct SecondDevice {
    // `hardwareId` is what the device's id is made from: two devices need two.
    explicit SecondDevice(const QString& hardwareId = QStringLiteral("living-room")) {
        prefs = std::make_unique<Preferences>(folder.filePath(QStringLiteral("preferences.json")));
        database = std::make_shared<db::AppDatabase>(
            db::AppDatabase::Options{folder.filePath(QStringLiteral("tarvotv.sqlite"))});
        const SerialSecureStorage store{keyring};
        cells = std::make_unique<state::Container>();
        cells->overrideValue(state::preferencesProvider, prefs.get());
        cells->overrideValue(state::secureStorageProvider, store);
        cells->overrideValue(state::appDatabaseProvider, database);
        cells->overrideValue(state::deviceRepositoryProvider, std::make_shared<DeviceRepository>(store, [hardwareId] {
                                 return std::optional(hardwareId);
                             }));
        wiring = std::make_unique<app::AppWiring>(*cells);
    }
    ~SecondDevice() {
        wiring.reset();
        cells.reset();
        await(database->close());
    }
    SecondDevice(const SecondDevice&) = delete;
    SecondDevice& operator=(const SecondDevice&) = delete;

    state::SyncOutcome sync() { return await(cells->read(state::crossDeviceSyncProvider)->run()); }

    QTemporaryDir folder;
    std::unique_ptr<Preferences> prefs;
    std::shared_ptr<FakeSecureBackend> keyring = std::make_shared<FakeSecureBackend>();
    std::shared_ptr<db::AppDatabase> database;
    std::unique_ptr<state::Container> cells;
    std::unique_ptr<app::AppWiring> wiring;
};

} // namespace tarvo::test
