#include "state/account/DeviceRename.h"

#include "core/utils/Log.h"
#include "data/repositories/TarvonetRepository.h"

namespace tarvo::state {

namespace {

QCoro::Task<std::optional<QString>> notRegistered(QString) { co_return std::nullopt; }

QCoro::Task<std::optional<QString>> renameOn(std::shared_ptr<tarvonet::TarvonetRepository> repository, QString name) {
    if (!repository) co_return std::nullopt;
    try {
        QCoro::Task<std::optional<QString>> renaming = repository->renameThisDevice(std::move(name));
        co_return co_await std::move(renaming);
    } catch (const tarvonet::RequestError&) {
        // Just the request error becomes none here; an exception of another type leaves the
        // coroutine and reaches whoever awaits it.
        log::caught(u"renameThisDevice");
        co_return std::nullopt;
    }
}

} // namespace

const Provider<RenameThisDevice> renameThisDeviceProvider{"renameThisDeviceProvider",
                                                          [](Ref&) { return RenameThisDevice(notRegistered); }};

RenameThisDevice renameThroughService(std::shared_ptr<tarvonet::TarvonetRepository> repository) {
    // The function and each started rename hold the repository by shared pointer, so a rename
    // under way keeps it alive.
    return [repository](QString name) { return renameOn(repository, std::move(name)); };
}

} // namespace tarvo::state
