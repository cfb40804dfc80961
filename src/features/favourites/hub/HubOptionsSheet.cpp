/*
 * Gathers the options for one hub item, keeps them current while the sheet is open, and runs the
 * chosen action once the sheet's page has gone. showHubItemOptions makes the state object, pushes
 * a page around it and waits; choose or dismiss then emits finished, whose handler copies the
 * answer to storage that outlives the page. Without an answer the outcome is none.
 */
#include "features/favourites/hub/HubOptionsSheet.h"

#include "state/playback/Favourites.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

std::vector<state::RowRole<HubOptionView>> HubOptionView::roles() {
    return {{"icon", &HubOptionView::icon},
            {"labelKey", &HubOptionView::labelKey},
            {"act", &HubOptionView::act},
            {"destructive", &HubOptionView::destructive}};
}

namespace {
// Gives no reference for other kinds or for an item without a playlist id. The constructor and
// refresh both use it, so they watch and read the same favourite cell.
std::optional<state::FavouriteRef> favouriteRefOf(const HubItem& item) {
    const QString kind = item.kind();
    if (kind != u"channel"_s && kind != u"movie"_s && kind != u"series"_s) return std::nullopt;
    if (item.playlistId().value_or(QString()).isEmpty()) return std::nullopt;
    return state::FavouriteRef{kind, item.contentId(), item.playlistId()};
}
} // namespace

HubOptionsSheetState::HubOptionsSheetState(state::Container& container, HubItem item, bool inGroup, QObject* parent)
    : QObject(parent), m_container(&container), m_item(std::move(item)), m_inGroup(inGroup) {
    // The rows follow the item's favourite mark and the kept list while the sheet is open.
    if (const auto ref = favouriteRefOf(m_item))
        connect(&container.cell(state::isFavouriteProvider, *ref), &state::CellBase::changed, this,
                &HubOptionsSheetState::refresh, Qt::QueuedConnection);
    if (m_item.recording)
        connect(&container.cell(state::keptRecordingsProvider), &state::CellBase::changed, this,
                &HubOptionsSheetState::refresh, Qt::QueuedConnection);
    refresh();
}

void HubOptionsSheetState::refresh() {
    if (!m_container) return;
    // Stays empty when the item has no favourite reference or the cell has no value yet, which
    // keeps "not known" apart from "not a favourite".
    std::optional<bool> favourite;
    if (const auto ref = favouriteRefOf(m_item))
        if (const bool* known = m_container->read(state::isFavouriteProvider, *ref).value()) favourite = *known;
    bool kept = false;
    if (m_item.recording)
        if (const auto* paths = m_container->read(state::keptRecordingsProvider).value())
            kept = paths->contains(m_item.recording->path);
    std::vector<HubOptionView> rows;
    for (const HubOptionRow& row : hubOptionRows(m_item, favourite, kept, m_inGroup))
        rows.push_back({row.icon, row.labelKey, int(row.act), row.destructive});
    m_rows.setRows(std::move(rows));
}

void HubOptionsSheetState::choose(int act) {
    // The act comes back as a plain number, so it is checked before the cast. deleteGroup is the
    // upper bound: an action numbered above it would be ignored here.
    if (m_done || act < 0 || act > int(HubAct::deleteGroup)) return;
    m_done = true;
    m_chosen = HubAct(act);
    Q_EMIT finished();
}

void HubOptionsSheetState::dismiss() {
    if (m_done) return;
    m_done = true;
    Q_EMIT finished();
}

QCoro::Task<HubOptionOutcome> showHubItemOptions(HubActionContext ctx, HubItem item) {
    if (item.kind().isEmpty() || !ctx.container || !ui::rootPageEngine()) co_return HubOptionOutcome::none;
    auto* sheet = new HubOptionsSheetState(*ctx.container, item, ctx.inGroupId.has_value());
    // Shared with the handler below, because the sheet is deleted together with its page and
    // cannot be asked for its answer after the wait.
    auto chosen = std::make_shared<std::optional<HubAct>>();
    QObject::connect(sheet, &HubOptionsSheetState::finished, sheet, [sheet, chosen] { *chosen = sheet->chosen(); });
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Favourites"_s,
                                                  u"HubOptionsSheet"_s,
                                                  u"qrc:/favourites/HubOptionsSheetRoute.qml"_s,
                                                  {{u"sheet"_s, QVariant::fromValue(static_cast<QObject*>(sheet))}},
                                                  true},
                                                 u"HUB"_s);
    if (!page) {
        // The sheet has no parent yet, so it must be released here when no page was made.
        sheet->deleteLater();
        co_return HubOptionOutcome::none;
    }
    // From here the page owns the sheet.
    sheet->setParent(page);
    auto waiting = ui::pageGone(page, ui::RootNavigator::root());
    co_await std::move(waiting);
    // The context is checked after the wait, since the screen may have gone while the sheet was
    // open.
    if (!*chosen || !ctx.context) co_return HubOptionOutcome::none;
    auto running = runHubAct(std::move(ctx), std::move(item), **chosen);
    const HubOptionOutcome outcome = co_await std::move(running);
    co_return outcome;
}

QCoro::Task<> showHubItemOptionsOnly(HubActionContext ctx, HubItem item) {
    auto showing = showHubItemOptions(std::move(ctx), std::move(item));
    (void)co_await std::move(showing);
}

} // namespace tarvo::features::favourites
