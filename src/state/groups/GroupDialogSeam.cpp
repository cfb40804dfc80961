#include "state/groups/GroupDialogSeam.h"

#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/app/RepositoryCells.h"
#include "state/live/LiveListSeams.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tarvo::state {

const Provider<MediaGroupDialogs> mediaGroupDialogsProvider{
    "mediaGroupDialogsProvider", [](Ref&) {
        // Each callback is filled in, so callers can invoke and await it without testing for an
        // empty function.
        MediaGroupDialogs none;
        none.promptCreate = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        none.rename = [](db::MediaGroup) -> QCoro::Task<bool> { co_return false; };
        none.remove = [](db::MediaGroup) -> QCoro::Task<bool> { co_return false; };
        none.addToGroup = [](GroupItemRef) -> QCoro::Task<> { co_return; };
        none.manage = [](QString) -> QCoro::Task<> { co_return; };
        return none;
    }};

namespace {

// Runs detached after the caller has returned, so the texts are taken by value. The service is a
// plain pointer and must outlive the request. A group is identified by its name.
QCoro::Task<> sendRemoval(HouseholdSyncRemover* service, QString contentType, QString name) {
    QJsonArray items{QJsonObject{{u"content_type"_s, contentType}, {u"content_id"_s, name}}};
    try {
        auto sending = service->syncRemove(u"group"_s, std::move(items));
        const std::optional<int> removed = co_await std::move(sending);
        log::line(u"GROUPS",
                  {{u"syncRemove", contentType}, {u"removed", removed ? QString::number(*removed) : u"none"_s}});
    } catch (...) {
        log::caught(u"groupSyncRemove");
    }
}

} // namespace

void sendGroupRemoval(Container& container, const QString& contentType, const QString& name) {
    try {
        // The queue is used only when there is no service; a request that fails later isn't
        // queued.
        if (auto* service = container.read(householdSyncRemoverProvider)) {
            runDetached(sendRemoval(service, contentType, name), u"groupSyncRemove"_s);
            return;
        }
        if (auto* queue = container.read(pendingDeletionsProvider)) {
            queue->add(name, contentType, u"group"_s, QString(), name);
            return;
        }
        log::line(u"GROUPS", {{u"syncRemove", contentType}, {u"sent", u"false"_s}, {u"why", u"no service"_s}});
    } catch (...) {
        log::caught(u"groupSyncRemove");
    }
}

} // namespace tarvo::state
