/*
 * Runs the timers behind the pre-roll screen. One repeating poll copies the two reader callbacks
 * into members, a second repeating timer steps the fact, and a one-shot timer raises the slow
 * panel. The repeating handlers book their own successor, so they run until stop() cancels the
 * pending timer, which the destructor also does. Texts are not cached: the getters build them when
 * read, and itemChanged() or changed() tells QML which group to read again.
 */
#include "features/player/PreRollState.h"

#include "core/i18n/LocaleController.h"
#include "features/player/PlayerTimeText.h"
#include "state/playback/ContentActions.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

PreRollState::PreRollState(playback::Playable item, std::function<int()> percent, std::function<bool()> ultraHd,
                           std::optional<int> firstFact, QObject* parent)
    : QObject(parent), m_item(std::move(item)), m_readPercent(std::move(percent)), m_readUltraHd(std::move(ultraHd)) {
    m_pollTimer = Clock::instance().callLater(kPollMs, this, [this] { poll(); });
    // The second modulo folds a negative index into range: -1 gives 39, and 43 gives 3.
    m_factIndex = firstFact ? ((*firstFact % kFactCount) + kFactCount) % kFactCount
                            : int(QRandomGenerator::global()->bounded(kFactCount));
    m_factTimer = Clock::instance().callLater(kFactMs, this, [this] { nextFact(); });
    armSlowPrompt(kSlowMs);
    // The heading and the meta line go with the item, the status line and the fact with the
    // progress: a change of language makes both again.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, [this] {
        Q_EMIT itemChanged();
        Q_EMIT changed();
    });
}

PreRollState::~PreRollState() { stop(); }

QString PreRollState::heading() const {
    QString key = u"preroll_title"_s;
    // Catch-up is tested first, so a catch-up item of kind Episode gets the catch-up heading.
    if (m_item.catchup()) {
        key = u"preroll_title_catchup"_s;
    } else if (m_item.kind() == playback::PlayKind::Episode) {
        key = u"preroll_title_show"_s;
    }
    return i18n::LocaleController::instance().tr(key);
}

QString PreRollState::title() const { return state::shownTitle(m_item); }

QString PreRollState::statusLine() const {
    if (m_percent >= 99) return i18n::trKey(u"preroll_starting"_s);
    if (m_ultraHd) return i18n::trKey(u"preroll_optimising"_s);
    return i18n::trKey(u"preroll_loading"_s);
}

void PreRollState::setItem(const playback::Playable& item) {
    // Catch-up is compared by presence alone. When these fields all match, the held item stays,
    // even if the new one differs elsewhere.
    if (item.url() == m_item.url() && item.title() == m_item.title() && item.subtitle() == m_item.subtitle() &&
        item.imageUrl() == m_item.imageUrl() && item.kind() == m_item.kind() &&
        item.catchup().has_value() == m_item.catchup().has_value()) {
        return;
    }
    m_item = item;
    Q_EMIT itemChanged();
}

void PreRollState::poll() {
    // Booked before the early return below, which would otherwise end the polling at the first
    // unchanged reading.
    m_pollTimer = Clock::instance().callLater(kPollMs, this, [this] { poll(); });
    const int percent = m_readPercent ? std::clamp(m_readPercent(), 0, 100) : 0;
    const bool ultraHd = m_readUltraHd && m_readUltraHd();
    if (percent == m_percent && ultraHd == m_ultraHd) return;
    // Progress hides the panel and starts its wait again; a falling percent only moves the bar.
    if (percent > m_percent) {
        // This also replaces a 90 s wait begun by keepWaiting() with the normal 30 s one.
        armSlowPrompt(kSlowMs);
        m_slowVisible = false;
    }
    m_percent = percent;
    m_ultraHd = ultraHd;
    Q_EMIT changed();
}

void PreRollState::nextFact() {
    m_factTimer = Clock::instance().callLater(kFactMs, this, [this] { nextFact(); });
    m_factIndex = (m_factIndex + 1) % kFactCount;
    Q_EMIT changed();
}

void PreRollState::armSlowPrompt(qint64 delayMs) {
    cancel(m_slowTimer);
    if (m_stopped) return;
    m_slowTimer = Clock::instance().callLater(delayMs, this, [this] {
        // The timer has fired, so its id is cleared and a later cancel() skips it.
        m_slowTimer = 0;
        if (m_stopped) return;
        m_slowVisible = true;
        Q_EMIT changed();
    });
}

void PreRollState::keepWaiting() {
    if (m_stopped) return;
    m_slowVisible = false;
    Q_EMIT changed();
    // Checks m_stopped again, so a changed() handler that calls stop() leaves no timer behind.
    armSlowPrompt(kSlowAfterWaitMs);
}

void PreRollState::stop() {
    // Nothing clears this flag, so a stopped object cannot be started again; a second stop() finds
    // only zero ids.
    m_stopped = true;
    cancel(m_pollTimer);
    cancel(m_factTimer);
    cancel(m_slowTimer);
}

void PreRollState::cancel(Clock::TimerId& timer) {
    if (timer != 0) Clock::instance().cancel(std::exchange(timer, 0));
}

QString PreRollState::metaLine(const playback::Playable& item) {
    std::optional<QString> shown;
    // A blank subtitle counts as none.
    if (!item.subtitle().value_or(QString()).trimmed().isEmpty()) shown = state::shownSubtitle(item);
    return prerollMeta(item.catchup().has_value(), item.kind() == playback::PlayKind::Episode, shown);
}

QString PreRollState::fact() const {
    // Index 0 reads preroll_fact_1 and index 39 reads preroll_fact_40.
    return i18n::trKey(u"preroll_fact_"_s + QString::number(m_factIndex % kFactCount + 1));
}

QStringList PreRollState::facts() {
    QStringList list;
    list.reserve(kFactCount);
    for (int i = 1; i <= kFactCount; ++i) list << i18n::trKey(u"preroll_fact_"_s + QString::number(i));
    return list;
}

} // namespace tarvo::features::player
