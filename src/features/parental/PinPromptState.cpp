/*
 * Takes each entry through submitTask(), which drops it unless ready() holds, then either checks
 * it against the repository or stores it after a matching second entry. Wrong entries are counted
 * in the container's lockout cell, and the lock and its remaining time are read from there too, so
 * a new sheet meets a lock set by an earlier one. The texts are built on reading from m_note and
 * m_number, and changed() tells the view to read them again. Success and cancelling both end in
 * finish(), which settles the answer once.
 */
#include "features/parental/PinPromptState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/repositories/ProfileRepository.h"
#include "state/adult/PinLockout.h"
#include "state/app/RepositoryCells.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::features::parental {

namespace {

// Compares with the ASCII digits themselves, so digits of other scripts are refused. "12a4" and
// "123" both fail.
bool fourDigits(const QString& pin) {
    if (pin.size() != PinPromptState::kPinLength) return false;
    for (const QChar c : pin)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

PinPromptState::PinPromptState(state::Container* container, Mode mode, QString profileId, QString titleKey,
                               QObject* parent)
    : QObject(parent), m_container(container), m_mode(mode), m_profileId(std::move(profileId)),
      m_titleKey(std::move(titleKey)) {
    // Nothing translated is stored, so a change of language only needs the view to read the texts
    // again.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &PinPromptState::changed);
    // Without a container m_loaded stays false, so ready() never holds and every entry is dropped.
    if (!m_container) return;
    auto& lockout = m_container->read(state::pinLockoutProvider);
    connect(&lockout, &state::Notifier::stateChanged, this, &PinPromptState::changed);
    // The lambda captures nothing because it is gone when the constructor returns, while the
    // coroutine may still be waiting. Its parameters live in the coroutine's frame, and the
    // QPointer shows whether the prompt outlived the wait.
    auto start = [](QPointer<PinPromptState> self, state::PinLockoutNotifier* lockout) -> QCoro::Task<> {
        auto loading = lockout->loaded();
        co_await std::move(loading);
        if (!self) co_return;
        self->m_loaded = true;
        // A profile still locked from before shows its countdown at once.
        if (self->locked()) self->startCountdown();
        Q_EMIT self->changed();
    };
    runDetached(start(this, &lockout), u"pin prompt"_s);
}

// The pending call's lambda holds this object, so it must not fire after destruction.
PinPromptState::~PinPromptState() { Clock::instance().cancel(m_tick); }

QString PinPromptState::title() const {
    // A non-empty first entry is what marks the second round. Clearing m_firstChoice therefore
    // also brings the original title back.
    if (m_mode == Mode::choose && !m_firstChoice.isEmpty()) return i18n::trKey(u"confirm_new_pin"_s);
    return i18n::trKey(m_titleKey);
}

QString PinPromptState::message() const {
    switch (m_note) {
    case Note::none: return {};
    case Note::enterFourDigits: return i18n::trKey(u"enter_4_digits"_s);
    case Note::verificationFailed: return i18n::trKey(u"verification_failed"_s);
    case Note::incorrect:
        return i18n::trKey(u"incorrect_pin"_s) + u' ' + QString::number(m_number) + u' ' +
               i18n::trKey(u"attempts_left"_s);
    case Note::lockedFor:
        return i18n::trKey(u"too_many_attempts_try_again_in"_s) + u' ' + QString::number(m_number) + u"s."_s;
    case Note::mismatch: return i18n::trKey(u"pins_do_not_match"_s);
    case Note::notSaved: return i18n::trKey(u"pin_not_saved"_s);
    }
    return {};
}

bool PinPromptState::locked() const {
    // Choosing a new PIN counts no failures, so a lock on the profile does not block it.
    if (!m_container || m_mode == Mode::choose) return false;
    return m_container->read(state::pinLockoutProvider).stateFor(m_profileId).isLocked();
}

bool PinPromptState::ready() const { return m_loaded && !m_busy && !m_done && !locked(); }

void PinPromptState::setNote(Note note, int number) {
    m_note = note;
    m_number = number;
    Q_EMIT changed();
}

// The entry is copied into the coroutine's frame, since the caller's string need not last until
// the check ends.
void PinPromptState::submit(const QString& pin) { runDetached(submitTask(pin), u"pin prompt submit"_s); }

QCoro::Task<> PinPromptState::submitTask(QString pin) {
    // This also drops a second Enter while a check is running, so one attempt cannot be counted
    // twice.
    if (!ready()) co_return;
    if (!fourDigits(pin)) {
        // Short input is not a wrong PIN: nothing is counted.
        setNote(Note::enterFourDigits);
        co_return;
    }
    if (m_mode == Mode::verify) {
        auto verifying = verify(std::move(pin));
        co_await std::move(verifying);
    } else {
        auto choosing = choose(std::move(pin));
        co_await std::move(choosing);
    }
}

QCoro::Task<> PinPromptState::verify(QString pin) {
    QPointer<PinPromptState> self(this);
    // After a wait the prompt may be gone and its members with it, so the container is tracked by
    // a local pointer. The test after the wait looks at self first, before it touches m_done.
    QPointer<state::Container> container = m_container;
    m_busy = true;
    setNote(Note::none);
    bool right = false;
    try {
        auto checking = container->read(state::profileRepositoryProvider)->verifyPin(m_profileId, pin);
        right = co_await std::move(checking);
    } catch (...) {
        // The PIN itself is never logged, only that the check failed.
        log::caught(u"pin check"_s);
        if (!self) co_return;
        m_busy = false;
        setNote(Note::verificationFailed);
        co_return;
    }
    // A sheet closed while the check ran drops its result: nothing is counted for it.
    if (!self || !container || m_done) co_return;
    auto& lockout = container->read(state::pinLockoutProvider);
    if (right) {
        lockout.recordSuccess(m_profileId);
        m_busy = false;
        finish(true);
        co_return;
    }
    const bool nowLocked = lockout.recordFailure(m_profileId);
    // Cleared before the signals below, because the view reads ready() again when changed()
    // arrives and must not find the check still running.
    m_busy = false;
    Q_EMIT fieldCleared();
    if (nowLocked) {
        // The countdown sets the note itself, so the attempts-left text is skipped.
        startCountdown();
        co_return;
    }
    // The failure just recorded is already in the count: with a limit of 3, the first wrong PIN
    // leaves 3 - 1 = 2.
    const int left = state::PinLockoutNotifier::kMaxFailures - lockout.stateFor(m_profileId).failures;
    setNote(Note::incorrect, left);
}

QCoro::Task<> PinPromptState::choose(QString pin) {
    if (m_firstChoice.isEmpty()) {
        // submitTask() has let only four digits through, so this is never empty and the next entry
        // is taken as the second. The changed() sent by setNote() switches the title too.
        m_firstChoice = pin;
        Q_EMIT fieldCleared();
        setNote(Note::none);
        co_return;
    }
    if (pin != m_firstChoice) {
        // Both entries are asked for again, since either one may hold the mistake.
        m_firstChoice.clear();
        Q_EMIT fieldCleared();
        setNote(Note::mismatch);
        co_return;
    }
    QPointer<PinPromptState> self(this);
    QPointer<state::Container> container = m_container;
    m_busy = true;
    setNote(Note::none);
    // Stays 0 when the write throws, so a failed write and one that touched no row share the path
    // below.
    int written = 0;
    try {
        auto storing = container->read(state::profileRepositoryProvider)->setPin(m_profileId, pin);
        written = co_await std::move(storing);
    } catch (...) {
        log::caught(u"pin store"_s);
    }
    // If the sheet was cancelled during the write, finish() has already settled the answer as
    // false and it stays so.
    if (!self || m_done) co_return;
    m_busy = false;
    if (written < 1) {
        // Nothing stored (a failed write, or the profile is gone): nothing is unlocked either.
        m_firstChoice.clear();
        Q_EMIT fieldCleared();
        setNote(Note::notSaved);
        co_return;
    }
    finish(true);
}

void PinPromptState::startCountdown() {
    // Drops a running countdown first, so that two chains of ticks never run side by side.
    Clock::instance().cancel(m_tick);
    m_tick = 0;
    if (!m_container) return;
    const int seconds = m_container->read(state::pinLockoutProvider).stateFor(m_profileId).secondsRemaining();
    setNote(seconds > 0 ? Note::lockedFor : Note::none, seconds);
    if (seconds <= 0) return;
    // Each call is single and tick() orders the next one. The seconds are read afresh from the
    // lockout every time, so a late call does not make the countdown drift.
    m_tick = Clock::instance().callLater(1000, this, [this] { tick(); });
}

void PinPromptState::tick() {
    m_tick = 0;
    if (m_done || !m_container) return;
    const int seconds = m_container->read(state::pinLockoutProvider).stateFor(m_profileId).secondsRemaining();
    if (seconds > 0) {
        setNote(Note::lockedFor, seconds);
        m_tick = Clock::instance().callLater(1000, this, [this] { tick(); });
        return;
    }
    setNote(Note::none);
    // The last whole second can end a little before the lock does: look again when it has.
    if (locked()) {
        const auto until = m_container->read(state::pinLockoutProvider).stateFor(m_profileId).lockedUntilMs;
        // Waits for exactly what is left of the lock: until 10400 with the clock at 10000 gives
        // 400 ms. The floor of 1 ms covers a lock that runs out between the two readings.
        const qint64 wait = until ? std::max<qint64>(1, *until - Clock::instance().nowMs()) : 1;
        m_tick = Clock::instance().callLater(wait, this, [this] {
            m_tick = 0;
            // The note is already empty; this signal is what makes the view read locked() and
            // ready() again.
            Q_EMIT changed();
        });
    }
}

void PinPromptState::cancel() { finish(false); }

void PinPromptState::finish(bool answer) {
    // The first ending wins. m_done is set before the signals, so a handler that calls cancel()
    // while the sheet closes changes nothing.
    if (m_done) return;
    m_done = true;
    m_answer = answer;
    Clock::instance().cancel(m_tick);
    m_tick = 0;
    Q_EMIT changed();
    Q_EMIT finished();
}

} // namespace tarvo::features::parental
