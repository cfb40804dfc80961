/*
 * Fills a numbered list of one group's members from the cell of its kind, and removes a member
 * after a question. The kind picks the cell twice, in the constructor to follow it and in
 * refresh() to read it, so both branches must name the same provider. A change of the cell
 * requests a queued refresh, which builds the rows anew. A removal leaves the rows alone: it goes
 * to the repository, and the list follows once the cell changes.
 */
#include "features/groups/GroupMembersState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "data/domain/TitleMatch.h"
#include "state/app/RepositoryCells.h"
#include "state/live/LiveListSeams.h"
#include "state/vod/VodTabSeams.h"
#include "widgets/manage/ManageKit.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::groups {

std::vector<state::RowRole<GroupMemberLine>> GroupMemberLine::roles() {
    return {{"memberId", &GroupMemberLine::id},
            {"playlistId", &GroupMemberLine::playlistId},
            {"title", &GroupMemberLine::title},
            {"number", &GroupMemberLine::number}};
}

namespace {

// Takes the cell's value, else the data still held beside it, else null. The pointer is good only
// as long as the value passed in.
template <typename V>
const auto* listOf(const V& value) {
    if (const auto* list = value.value()) return list;
    return value.data ? &*value.data : nullptr;
}

} // namespace

GroupMembersState::GroupMembersState(state::Container* container, QString groupId, QString groupName, QString kind,
                                     QObject* parent)
    : QObject(parent), m_container(container), m_groupId(std::move(groupId)), m_name(std::move(groupName)),
      m_kind(std::move(kind)) {
    if (!m_container) return;
    state::CellBase* cell = nullptr;
    // Any kind other than "movie" or "series" counts as channels, here as in refresh().
    if (m_kind == u"movie") cell = &m_container->cell(state::moviesInGroupProvider, m_groupId);
    else if (m_kind == u"series") cell = &m_container->cell(state::seriesInGroupProvider, m_groupId);
    else cell = &m_container->cell(state::channelsInGroupProvider, m_groupId);
    connect(cell, &state::CellBase::changed, this, &GroupMembersState::scheduleRefresh);
    refresh();
}

void GroupMembersState::scheduleRefresh() { m_refreshLater.request(); }

void GroupMembersState::refresh() {
    if (!m_container) return;
    std::vector<GroupMemberLine> lines;
    bool have = false;
    const auto add = [&](const QString& id, const std::optional<QString>& playlist, const QString& title) {
        // The size is read before the row goes in, so the first member gets 0 + 1 = 1. A missing
        // playlist becomes an empty string, which runRemove() turns away.
        lines.push_back({id, playlist.value_or(QString()), title, int(lines.size()) + 1});
    };
    if (m_kind == u"movie") {
        if (const auto* films = listOf(m_container->read(state::moviesInGroupProvider, m_groupId))) {
            have = true;
            for (const Movie& m : *films) add(m.streamId(), m.playlistId(), displayTitle(m.name()));
        }
    } else if (m_kind == u"series") {
        if (const auto* shows = listOf(m_container->read(state::seriesInGroupProvider, m_groupId))) {
            have = true;
            for (const Series& s : *shows) add(s.seriesId(), s.playlistId(), displayTitle(s.name()));
        }
    } else if (const auto* channels = listOf(m_container->read(state::channelsInGroupProvider, m_groupId))) {
        have = true;
        for (const LiveChannel& c : *channels) add(c.streamId(), c.playlistId(), c.name());
    }
    // With no list yet the old rows stay and the page is not marked as loaded. An empty list does
    // pass and counts as loaded.
    if (!have) return;
    // count() reads the model itself, so the old number has to be taken before setRows().
    const int before = count();
    m_members.setRows(std::move(lines));
    if (before != count()) Q_EMIT countChanged();
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
}

void GroupMembersState::remove(int index) { runDetached(runRemove(index), u"groupMemberRemove"_s); }

QCoro::Task<> GroupMembersState::runRemove(int index) {
    if (!m_container || index < 0 || index >= count()) co_return;
    // A copy, because a refresh may replace the rows while the question is open.
    const GroupMemberLine member = m_members.rows()[size_t(index)];
    if (member.playlistId.isEmpty()) co_return;
    QPointer<GroupMembersState> self(this);
    auto groups = m_container->read(state::mediaGroupsRepositoryProvider);
    auto asking = ui::askManageConfirm(i18n::trKey(u"remove_from_group"_s), member.title + u"\n\n"_s + m_name,
                                       i18n::trKey(u"remove"_s), true);
    if (co_await std::move(asking)) {
        auto removing = groups->removeMember(m_groupId, member.id, member.playlistId);
        co_await std::move(removing);
    }
    // Sent after a refusal as well as after a removal, but not by the early exits above.
    if (self) Q_EMIT actionDone();
}

} // namespace tarvo::features::groups
