#pragma once

#include "core/SecureStorage.h"
#include "data/database/AppDatabase.h"

#include <QString>

#include <QCoroTask>

namespace tarvo {

// Moves the logins that earlier versions kept in plain playlist columns into the secure
// store, once, and blanks the columns.
class MigrationService {
public:
    static inline const QString kDoneFlag = QStringLiteral("tarvotv_m1_migration_done");

    MigrationService(db::AppDatabase& db, SerialSecureStorage store);

    // Playlists moved in this run (0 once the move has completed before). Failures reach the
    // caller; the flag is then left unset so the next start repeats the work.
    QCoro::Task<int> runIfNeeded();

private:
    db::AppDatabase& m_db;
    SerialSecureStorage m_store;
};

} // namespace tarvo
