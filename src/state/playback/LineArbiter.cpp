/*
 * Keeps the list of granted leases and decides whether a request joins it, is refused or displaces
 * the holder. A lease and its registry entry share one mark, so a takeover can turn the lease's
 * later release into a no-op. The start-up flag lives apart from the arbiters: loading it does not
 * alter one already built.
 */
#include "state/playback/LineArbiter.h"

#include "core/Preferences.h"
#include "core/Scrub.h"
#include "core/utils/Log.h"

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace tarvo::state {

QString lineUserName(LineUser user) {
    switch (user) {
    case LineUser::Recording: return u"recording"_s;
    case LineUser::Playback: return u"playback"_s;
    case LineUser::Preview: return u"preview"_s;
    }
    return u"unknown"_s;
}

// ---- leases ----------------------------------------------------------------------------------------

LineLease::LineLease(std::function<void()> giveBack)
    : m_mark(std::make_shared<Mark>()), m_giveBack(std::move(giveBack)) {}

LineLease::LineLease(LineUser user, qint64 id, std::shared_ptr<Mark> mark, std::function<void()> giveBack)
    : m_user(user), m_id(id), m_mark(std::move(mark)), m_giveBack(std::move(giveBack)) {}

// A holder that goes without giving its lease back must not leave the line held for good.
LineLease::~LineLease() { release(); }

void LineLease::release() {
    if (m_mark->released) return;
    // Set before the callback runs, so a release made from within it returns at once instead of
    // giving back twice.
    m_mark->released = true;
    if (m_giveBack) m_giveBack();
}

// ---- the arbiter -----------------------------------------------------------------------------------

// Shared with the leases (weakly), so a lease that outlives its arbiter gives back to nobody.
struct LineArbiter::Registry {
    struct Held {
        qint64 id;
        LineUser user;
        std::shared_ptr<LineLease::Mark> mark;
    };

    bool enforcing{false};
    qint64 nextId{1};
    std::vector<Held> held; // in the order granted; the last is the current holder

    // The active field shows the list as it stands at the call, so callers choose the moment: a
    // CLOSE is logged after the entry is erased and says true only if another lease remains.
    void log(QStringView event, LineUser user, const QString& reason, const QString& note = {}) const {
        QString text = event.toString() + u" user="_s + lineUserName(user) + u" active="_s +
                       (held.empty() ? u"false"_s : u"true"_s);
        if (!reason.isEmpty()) text += u' ' + reason;
        if (!note.isEmpty()) text += u" — "_s + note;
        if (!enforcing) text += u" [observe-only]"_s;
        log::line(u"LINE", scrubSecrets(text));
    }

    // Erases by id, not by user, since in observe-only mode the same user may hold several leases.
    void giveBack(qint64 id, LineUser user) {
        std::erase_if(held, [id](const Held& h) { return h.id == id; });
        log(u"CLOSE", user, {});
    }
};

LineArbiter::LineArbiter(bool enforcing) : m_registry(std::make_shared<Registry>()) {
    m_registry->enforcing = enforcing;
}

LineArbiter::~LineArbiter() = default;

bool LineArbiter::enforcing() const { return m_registry->enforcing; }

std::optional<LineUser> LineArbiter::holder() const {
    if (m_registry->held.empty()) return std::nullopt;
    return m_registry->held.back().user;
}

int LineArbiter::held() const { return int(m_registry->held.size()); }

std::unique_ptr<LineLease> LineArbiter::acquire(LineUser user, QString reason) {
    Registry& r = *m_registry;
    if (!r.held.empty()) {
        const LineUser current = r.held.back().user;
        // A lower value is a stronger claim. Preview (2) against Playback (1) is refused, and so
        // is Playback against Playback; Recording (0) against Playback gets past this test and
        // takes the line.
        if (r.enforcing) {
            // Enforcing keeps one holder at a time, so the current one is the only one.
            if (user >= current) {
                r.log(u"REFUSED", user, reason, u"held by "_s + lineUserName(current));
                return nullptr;
            }
            r.log(u"PREEMPT", user, reason, u"taking from "_s + lineUserName(current));
            // Marking the old leases before dropping them keeps their own release from running: it
            // would otherwise log a CLOSE for a line that the new user already holds.
            for (auto& h : r.held) h.mark->released = true;
            r.held.clear();
        } else {
            // The count includes the lease about to be granted, so one existing holder prints
            // active=2.
            r.log(u"OVERLAP", user, reason,
                  u"ALSO HELD BY "_s + lineUserName(current) + u" — active="_s + QString::number(r.held.size() + 1));
        }
    }
    const qint64 id = r.nextId++;
    auto mark = std::make_shared<LineLease::Mark>();
    r.held.push_back(Registry::Held{id, user, mark});
    // The lease must hold the registry weakly, or it would keep the list alive after the arbiter
    // has gone.
    const std::weak_ptr<Registry> weak = m_registry;
    auto lease = std::unique_ptr<LineLease>(new LineLease(user, id, std::move(mark), [weak, id, user] {
        if (const auto registry = weak.lock()) registry->giveBack(id, user);
    }));
    r.log(u"OPEN", user, reason);
    return lease;
}

// ---- the unwired arbiter and the start-up flag -------------------------------------------------------

namespace {

class GrantingLineArbiter final : public LineArbiter {
public:
    // Bypasses the registry, so holder stays none and held stays 0. The lease has id 0 and the
    // default user, whatever user asked.
    std::unique_ptr<LineLease> acquire(LineUser, QString) override { return std::make_unique<LineLease>(); }
};

std::atomic<bool> g_enforcing{false};

} // namespace

LineArbiter* grantingLineArbiter() {
    static GrantingLineArbiter arbiter;
    return &arbiter;
}

bool loadLineArbiterEnforcing(Preferences& prefs) {
    bool on = false;
    // A preference that cannot be read must not stop the start: a throw counts as false, like a
    // missing or non-boolean value.
    try {
        const auto value = prefs.value(u"line_arbiter_enforcing"_s);
        on = value && value->isBool() && value->toBool();
    } catch (...) {
        on = false;
    }
    g_enforcing = on;
    log::line(u"LINE ARBITER", u"enforcing="_s + (on ? u"true"_s : u"false"_s));
    return on;
}

// False until loadLineArbiterEnforcing has run.
bool lineArbiterEnforcing() { return g_enforcing; }

const Provider<LineArbiter*> lineArbiterProvider{"lineArbiterProvider", [](Ref&) { return grantingLineArbiter(); }};

} // namespace tarvo::state
