/*
 * Builds what the guide's channel, programme and label lists show. GuideChannelRows serves fixed
 * roles from its shared base and works out the others on demand, through its readers and the
 * clock, only looking up programmes for rows near the focused one. Its change signals must
 * therefore cover the rows whose answers change when the focus or the minute moves.
 * guideProgrammeRow joins timing, reminder and chips into one finished row, with GuideWallClock
 * turning instants into wall time.
 */
#include "widgets/guide/GuideRows.h"

#include "data/domain/Reminders.h"
#include "state/prefs/PrefHolders.h"
#include "widgets/guide/GuideOverlayModel.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

GuideOnNow guideOnNow(const std::optional<QList<EpgProgramme>>& schedule, const QDateTime& now) {
    if (!schedule) return {};
    // The first programme running at this instant wins. In a gap between programmes the loop finds
    // none and the result stays empty.
    for (const auto& p : *schedule) {
        if (p.start() <= now && now < p.end()) return {p.title(), guideProgress(p.start(), p.end(), now)};
    }
    return {};
}

namespace {

// The roles' places in the table below.
constexpr int kNowTitleRole = 3;
constexpr int kProgressRole = 4;
constexpr int kRecordingRole = 5;
constexpr int kHighlightedRole = 6;
constexpr int kPlainScriptRole = 7;

// Only a web address is drawn: a provider's local path or junk would be fetched as a file.
QString drawnLogo(const playback::Playable& p) {
    // Trimming comes first, so that leading spaces don't make a web address fail the test.
    const QString logo = p.imageUrl().value_or(QString()).trimmed();
    return logo.startsWith(u"http", Qt::CaseInsensitive) ? logo : QString();
}

// A day's rows are made again on every move of the focused channel: the chips' texts are looked
// up once per language, not twice a row.
const QString& chipLabel(GuideChip chip) {
    static QString language;
    static std::array<QString, 7> labels;
    const QString& now = i18n::LocaleController::instance().languageCode();
    // The empty label check forces the first fill even if the language code is itself empty. A
    // label is stored at its chip's enum value, so the array must have as many places as GuideChip
    // has values.
    if (now != language || labels[size_t(GuideChip::watch)].isEmpty()) {
        language = now;
        for (size_t i = 0; i < labels.size(); ++i) labels[i] = guideChipLabel(GuideChip(i));
    }
    return labels[size_t(chip)];
}

} // namespace

GuideChannelRows::GuideChannelRows(Readers readers, Span span, QObject* parent)
    : state::SharedRowListModel<playback::Playable>(
          {
              {"title", [](const playback::Playable& p) { return QVariant(p.title()); }},
              {"contentId", [](const playback::Playable& p) { return QVariant(p.contentId().value_or(QString())); }},
              {"logo", [](const playback::Playable& p) { return QVariant(drawnLogo(p)); }},
              // Read in data(): they depend on the row's place and on the host.
              {"nowTitle", [](const playback::Playable&) { return QVariant(); }},
              {"progress", [](const playback::Playable&) { return QVariant(); }},
              {"recording", [](const playback::Playable&) { return QVariant(); }},
              {"highlighted", [](const playback::Playable&) { return QVariant(); }},
              {"plainScript", [](const playback::Playable&) { return QVariant(); }},
          },
          [](const playback::Playable& p) { return std::pair(p.url(), p.contentId()); }, parent),
      m_readers(std::move(readers)), m_span(span) {}

QVariant GuideChannelRows::data(const QModelIndex& index, int role) const {
    const int r = role - kFirstRole;
    // The first three roles come from the base, and so does the answer for an invalid index, since
    // the cases below use the row without checking it.
    if (r < kNowTitleRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return state::SharedRowListModel<playback::Playable>::data(index, role);
    switch (r) {
    case kNowTitleRole: return onNowAt(index.row()).title;
    case kProgressRole: return onNowAt(index.row()).progress;
    // Without a recording reader the answer is false.
    case kRecordingRole: return m_readers.recording && m_readers.recording(items().at(index.row()));
    // m_focused may lie outside the list, and -1 highlights row 0. The inner max keeps the clamp's
    // bounds in order when the list is empty.
    case kHighlightedRole: return index.row() == std::clamp(m_focused, 0, std::max(0, int(items().size()) - 1));
    case kPlainScriptRole:
        return guideTextNeedsNoShaping(items().at(index.row()).title()) &&
               guideTextNeedsNoShaping(onNowAt(index.row()).title);
    default: return {};
    }
}

// Both ends count: with 3 before and 5 after, focus on row 10 covers rows 7 to 15.
bool GuideChannelRows::inSpan(int row, int focused) const {
    return row >= focused - m_span.before && row <= focused + m_span.after;
}

// Rows outside the span return before the schedule reader is called, which spares a lookup for
// each of them. The reader is also told whether the row is the focused one.
GuideOnNow GuideChannelRows::onNowAt(int row) const {
    if (row < 0 || row >= items().size() || !m_readers.schedule) return {};
    const int focused = std::clamp(m_focused, 0, std::max(0, int(items().size()) - 1));
    if (!inSpan(row, focused)) return {};
    const playback::Playable& p = items().at(row);
    if (!p.contentId()) return {};
    return guideOnNow(m_readers.schedule(p, row == focused), Clock::instance().nowUtc());
}

// Cuts the range to the list and signals nothing if it comes out empty. setFocused relies on this
// for spans that reach past either end.
void GuideChannelRows::reread(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, int(items().size()) - 1);
    if (first <= last) emitChanged(first, last, {kNowTitleRole, kProgressRole, kPlainScriptRole});
}

void GuideChannelRows::setFocused(int row) {
    const int count = int(items().size());
    const int before = std::clamp(m_focused, 0, std::max(0, count - 1));
    // The row is kept unclamped and set before any signal, so that a view which reads at once gets
    // answers for the new focus.
    m_focused = row;
    const int now = std::clamp(row, 0, std::max(0, count - 1));
    if (before == now || count == 0) return;
    // The rows of either span that are not in both, and the two focused rows (which read
    // another way when focused).
    const int oldFrom = before - m_span.before;
    const int oldTo = before + m_span.after;
    const int newFrom = now - m_span.before;
    const int newTo = now + m_span.after;
    // Spans that don't touch share no rows, so both are read again in full.
    if (newFrom > oldTo || oldFrom > newTo) {
        reread(oldFrom, oldTo);
        reread(newFrom, newTo);
    } else {
        reread(std::min(oldFrom, newFrom), std::max(oldFrom, newFrom) - 1);
        reread(std::min(oldTo, newTo) + 1, std::max(oldTo, newTo));
    }
    // The focused rows can lie in both spans and so be missed above. Recording is left out,
    // because its reader gets only the item and not the focus.
    emitChanged(before, before, {kNowTitleRole, kProgressRole, kHighlightedRole, kPlainScriptRole});
    emitChanged(now, now, {kNowTitleRole, kProgressRole, kHighlightedRole, kPlainScriptRole});
}

// The highlighted role is left out, as it follows the focus and not the time.
void GuideChannelRows::refreshNow() { refresh({"nowTitle", "progress", "recording", "plainScript"}); }

void GuideChannelRows::followTime(bool recordingKnown) {
    // A delegate re-reads only what it shows.
    const qint64 minute = Clock::instance().nowMs() / 60'000;
    // A new minute already refreshes the recording role, so the second branch is only needed
    // within the same minute.
    if (minute != m_minute) {
        m_minute = minute;
        refreshNow();
    } else if (recordingKnown) {
        refresh({"recording"});
    }
}

bool guideTextNeedsNoShaping(QStringView text) {
    // Most guide texts are Latin throughout: one pass the compiler turns into vector code answers
    // for them (a day's rows are made again on every step between channels).
    char16_t all = 0;
    // The combined value is never below the largest unit, so a result under 0x0300 proves it for
    // them all. The reverse fails: 0x0100 and 0x0200 combine to 0x0300, and the second loop then
    // decides. Empty text leaves 0 and passes.
    for (const QChar c : text) all |= c.unicode();
    if (all < 0x0300) return true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Latin to the spacing modifiers; Greek and Cyrillic; dashes, quotes, bullets, ellipsis.
        if (u < 0x0300 || (u >= 0x0370 && u < 0x0530) || (u >= 0x2010 && u < 0x2028) || (u >= 0x2030 && u < 0x205F))
            continue;
        // Combining marks from 0x0300 end here, and so do surrogates, so one emoji is enough to
        // make the whole text fail.
        return false;
    }
    return true;
}

GuideWallClock::GuideWallClock(QTimeZone zone) : m_zone(std::move(zone)) {}

// Answers from a cached UTC offset, which this const method renews when an instant falls outside
// the range it holds for. Programmes of one day thus mostly share one zone lookup.
QTime GuideWallClock::timeOf(const QDateTime& instant) const {
    if (!instant.isValid()) return {};
    // Without a valid zone the system's local time is used and the cache is left alone.
    if (!m_zone.isValid()) return instant.toLocalTime().time();
    const qint64 ms = instant.toMSecsSinceEpoch();
    if (ms < m_from || ms >= m_until) {
        m_offsetSecs = m_zone.offsetFromUtc(instant);
        // The range runs from the instant asked about, not from the last transition, to the next
        // change of offset. An earlier instant therefore causes a new lookup, and a zone with no
        // later change keeps its offset without limit.
        m_from = ms;
        const QTimeZone::OffsetData next = m_zone.nextTransition(instant);
        m_until = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    }
    constexpr qint64 kDayMs = 86'400'000;
    const qint64 wall = ms + qint64(m_offsetSecs) * 1000;
    // 23:30 UTC with an offset of two hours passes midnight and wraps to 01:30. Adding a day
    // before the second remainder handles negative values: instant 0 with an offset of -1 hour
    // gives 23:00.
    return QTime::fromMSecsSinceStartOfDay(int(((wall % kDayMs) + kDayMs) % kDayMs));
}

GuideProgrammeRow guideProgrammeRow(const EpgProgramme& p, const QDateTime& now, const GuideProgrammeRowFacts& facts) {
    const GuideTiming timing = guideTiming(p.start(), p.end(), now);
    // Only future programmes can count as reminded. The empty test comes before the lookup, so no
    // slot key is built for a row when there are no reminders.
    const bool reminded = timing == GuideTiming::future && !facts.reminderSlots.isEmpty() &&
                          facts.reminderSlots.contains(reminderSlotKey(facts.channelId, p.start()));
    const GuideRowChips chips = guideRowChips({.timing = timing,
                                               .booked = facts.booked,
                                               .reminded = reminded,
                                               .recordingNow = facts.recordingNow,
                                               .recordingOffered = facts.recordingOffered,
                                               .reminderCancel = facts.reminderCancel});
    QStringList labels;
    // Chips of kind none are dropped, so the list has no blank entries and a past programme gets
    // an empty one.
    for (const GuideChip chip : {chips.first, chips.second}) {
        if (chip != GuideChip::none) labels << chipLabel(chip);
    }
    GuideProgrammeRow row{
        .startMs = p.start().toMSecsSinceEpoch(),
        .time = state::formatClockTime(facts.clock.timeOf(p.start())),
        .title = p.title(),
        .description = p.description().value_or(QString()).trimmed(),
        .timing = int(timing),
        .booked = facts.booked,
        .reminded = reminded,
        .chips = labels,
    };
    // Set last because it reads the finished title and the trimmed description.
    row.plainScript = guideTextNeedsNoShaping(row.title) && guideTextNeedsNoShaping(row.description);
    return row;
}

// Gives one row per label, in the same order and with duplicates kept.
std::vector<GuideLabelRow> guideLabelRows(const QStringList& labels) {
    std::vector<GuideLabelRow> rows;
    rows.reserve(size_t(labels.size()));
    for (const QString& l : labels) rows.push_back({l});
    return rows;
}

} // namespace tarvo::ui
