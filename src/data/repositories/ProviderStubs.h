#pragma once

#include "data/database/AppDatabase.h"

#include <QSet>
#include <QString>

#include <QCoroTask>

namespace tarvo {

// Films whose provider file turned out to be a few-second placeholder, remembered per playlist
// for 30 days so recommendation belts can leave them out.
class ProviderStubs {
public:
    static constexpr int kMaxIds = 400;
    static constexpr qint64 kMaxAgeMs = 2'592'000'000;

    [[nodiscard]] static QString keyFor(const QString& playlistId);
    // Empty when there are none or anything fails.
    [[nodiscard]] static QCoro::Task<QSet<QString>> ids(db::AppDatabase* database, QString playlistId);
    // Remembers one title; failures are ignored.
    static QCoro::Task<> record(db::AppDatabase* database, QString contentId, QString playlistId);
};

} // namespace tarvo
