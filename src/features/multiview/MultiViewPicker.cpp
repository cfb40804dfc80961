/*
 * Turns a question to the user into a sheet and a coroutine that waits for the answer. A question
 * fills the row model, sets the sheet name and parks itself on `m_pending`; choose, dismiss or the
 * destructor then ends it through answer(). One question can be open at a time, so a new one first
 * answers the old with nothing. Moving between the channel and group sheets changes what is shown
 * but leaves the question waiting.
 */
#include "MultiViewPicker.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::multiview {

namespace {

// A new fixed group needs its key here too, or its label goes to the view as plain text.
bool isTextKey(const QString& label) {
    return label == u"all_channels"_s || label == u"recently_watched"_s || label == u"favourites"_s;
}

} // namespace

MultiViewPicker::MultiViewPicker(QString leftTitle, QObject* parent)
    : QObject(parent), m_leftTitle(std::move(leftTitle)) {}

// Releases a coroutine still waiting for an answer, which would otherwise stay suspended.
MultiViewPicker::~MultiViewPicker() { answer(std::nullopt); }

// Counts the whole request, whatever group or search is applied.
QString MultiViewPicker::header() const {
    return m_request.playlistName + u" — "_s + QString::number(m_request.channels.size()) + u" channels"_s;
}

// -1 stands for a request without groups; other values index `m_request.groups`.
QString MultiViewPicker::groupLabel() const {
    return m_group < 0 ? u"all_channels"_s : m_request.groups.at(m_group).label;
}

bool MultiViewPicker::groupTranslated() const { return isTextKey(groupLabel()); }

QString MultiViewPicker::groupIcon() const { return m_group < 0 ? u"list"_s : m_request.groups.at(m_group).icon; }

// The completion is moved out and the sheet cleared before resolving, because the resumed code may
// ask the next question at once. Nothing of the picker is touched after resolve().
void MultiViewPicker::answer(std::optional<int> row) {
    if (!m_pending) return;
    auto pending = std::move(*m_pending);
    m_pending.reset();
    m_sheet.clear();
    Q_EMIT changed();
    pending.resolve(row);
}

QCoro::Task<std::optional<int>> MultiViewPicker::choosePlaylist(QList<PlaylistChoice> choices) {
    answer(std::nullopt);
    std::vector<PickerRow> rows;
    for (const PlaylistChoice& c : choices)
        rows.push_back({c.id,
                        c.name,
                        c.current ? u"same_playlist"_s : QString(),
                        c.current ? u"live_tv"_s : u"playlist_play"_s,
                        false,
                        {},
                        false});
    m_rows.setRows(std::move(rows));
    m_sheet = u"playlists"_s;
    // The completion exists before changed() is emitted, so an answer given from a handler of that
    // signal finds it.
    m_pending.emplace();
    auto waiting = m_pending->wait();
    Q_EMIT changed();
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<LiveChannel>> MultiViewPicker::pickChannel(ChannelListRequest request) {
    answer(std::nullopt);
    QPointer<MultiViewPicker> self(this);
    m_request = std::move(request);
    m_group = m_request.groups.isEmpty() ? -1 : 0;
    m_search.clear();
    m_pending.emplace();
    auto waiting = m_pending->wait();
    showChannels();
    const std::optional<int> row = co_await std::move(waiting);
    // The picker may have been destroyed during the wait, so `self` is tested before `m_shown`. A
    // row outside the list, such as 20 of 20, counts as no choice.
    if (!self || !row || *row < 0 || *row >= m_shown.size()) co_return std::nullopt;
    co_return m_shown.at(*row);
}

void MultiViewPicker::showChannels() {
    const ChannelGroup* group = m_group < 0 ? nullptr : &m_request.groups.at(m_group);
    // `m_shown` and the rows are rebuilt together so that a row number from the view picks the
    // same channel in pickChannel.
    m_shown = shownChannels(m_request.channels, group, m_search);
    std::vector<PickerRow> rows;
    rows.reserve(std::size_t(m_shown.size()));
    for (const LiveChannel& c : m_shown)
        rows.push_back(
            {c.streamId(), c.name(), c.name() == m_leftTitle ? u"playing_on_the_left"_s : QString(), u"live_tv"_s});
    m_rows.setRows(std::move(rows));
    m_sheet = u"channels"_s;
    Q_EMIT changed();
}

void MultiViewPicker::showGroups() {
    if (m_sheet != u"channels"_s || m_request.groups.isEmpty()) return;
    std::vector<PickerRow> rows;
    for (int i = 0; i < m_request.groups.size(); ++i) {
        const ChannelGroup& g = m_request.groups.at(i);
        rows.push_back({QString::number(i), g.label, QString(), g.icon, isTextKey(g.label),
                        QString::number(g.channels.size()), i == m_group});
    }
    // Groups have their own model, so the channel rows stay in place beneath.
    m_groupRows.setRows(std::move(rows));
    m_sheet = u"groups"_s;
    Q_EMIT changed();
}

// " News " becomes "news", and typing "NEWS" after that rebuilds nothing. While the group sheet is
// open the text is just stored, so the sheet does not switch.
void MultiViewPicker::setSearch(const QString& text) {
    const QString next = text.trimmed().toLower();
    if (next == m_search) return;
    m_search = next;
    if (m_sheet == u"channels"_s) showChannels();
}

void MultiViewPicker::choose(int row) {
    if (m_sheet == u"groups"_s) {
        // A row out of range keeps the current group, but the search is still cleared and the
        // channels come back.
        if (row >= 0 && row < m_request.groups.size()) m_group = row;
        m_search.clear();
        showChannels();
        return;
    }
    answer(row);
}

// Leaving the group sheet goes one step back with group and search kept; on another sheet it ends
// the question.
void MultiViewPicker::dismiss() {
    if (m_sheet == u"groups"_s) {
        showChannels();
        return;
    }
    answer(std::nullopt);
}

void MultiViewPicker::setLoading(std::optional<QString> label) {
    m_loading = label.value_or(QString());
    Q_EMIT changed();
}

void MultiViewPicker::snack(QString key) { Q_EMIT snackRequested(key); }

} // namespace tarvo::features::multiview
