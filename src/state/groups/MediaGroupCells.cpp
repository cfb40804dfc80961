#include "state/groups/MediaGroupCells.h"

#include "core/utils/Log.h"
#include "state/adult/AdultCells.h"
#include "state/app/RepositoryCells.h"

namespace tarvo::state {

namespace {

using GroupsWatch = db::AppDatabase::Watch<std::vector<db::MediaGroup>>;

QCoro::Task<> listenToGroups(std::shared_ptr<BuildLife> life, std::shared_ptr<MediaGroupsRepository> groups,
                             QString contentType, StreamSink<std::vector<db::MediaGroup>> sink) {
    try {
        auto opening = groups->watchGroups(contentType, std::nullopt,
                                           [sink](const std::vector<db::MediaGroup>& rows) { sink.push(rows); });
        GroupsWatch opened = co_await opening;
        if (!life->alive()) co_return;
        auto watch = std::make_shared<GroupsWatch>(std::move(opened));
        QObject::connect(watch->get(), &db::WatchQueryBase::failed, [sink](const QString& m) { sink.fail(m); });
        life->onEnd([watch] { watch->reset(); });
    } catch (...) {
        log::caught(u"mediaGroups");
        sink.fail(QStringLiteral("media groups unavailable"));
    }
}

} // namespace

void buildMediaGroups(Ref& ref, const QString& contentType, StreamSink<std::vector<db::MediaGroup>> sink) {
    listenToGroups(BuildLife::of(ref), ref.watch(mediaGroupsRepositoryProvider), contentType, std::move(sink));
}

} // namespace tarvo::state

namespace tarvo::state {

const Family<QString, StreamProvider<std::vector<db::MediaGroup>>> mediaGroupsProvider{
    "mediaGroupsProvider", [](const QString& contentType) {
        return [contentType](Ref& ref, StreamSink<std::vector<db::MediaGroup>> sink) {
            buildMediaGroups(ref, contentType, std::move(sink));
        };
    }};

} // namespace tarvo::state
