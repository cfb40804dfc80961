#pragma once

// Who on this device holds the provider line right now. The player, the live preview and a
// recording take a lease when they open the provider's stream and give it back when they close
// it. Observe-only (the default) grants every request and logs overlaps; with the preference
// "line_arbiter_enforcing" true it refuses a request that does not outrank the holder and takes
// the line from a weaker one (recording > playback > preview).
//
// The arbiter remembers every lease it granted until it is given back: when two overlap (only in
// observe-only mode), giving back either leaves the line held by the other.

#include "state/cells/Cell.h"
#include "state/playback/LineUser.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo {
class Preferences;
}

namespace tarvo::state {

// A granted use of the line. Given back once, by `release` or when it goes (later calls do
// nothing); a lease taken over by a stronger user counts as given back already, and its holder
// learns of it only in that its own release does nothing.
class LineLease {
public:
    // A lease of some other arbiter (a test's): `giveBack` runs on the first release.
    explicit LineLease(std::function<void()> giveBack = {});
    ~LineLease();
    LineLease(const LineLease&) = delete;
    LineLease& operator=(const LineLease&) = delete;

    void release();
    [[nodiscard]] bool released() const { return m_mark->released; }
    [[nodiscard]] LineUser user() const { return m_user; }
    [[nodiscard]] qint64 id() const { return m_id; } // 0 for another arbiter's lease

private:
    friend class LineArbiter;
    struct Mark {
        bool released{false};
    };
    LineLease(LineUser user, qint64 id, std::shared_ptr<Mark> mark, std::function<void()> giveBack);

    LineUser m_user{LineUser::Playback};
    qint64 m_id{0};
    std::shared_ptr<Mark> m_mark;
    std::function<void()> m_giveBack;
};

class LineArbiter {
public:
    explicit LineArbiter(bool enforcing = false);
    virtual ~LineArbiter();
    LineArbiter(const LineArbiter&) = delete;
    LineArbiter& operator=(const LineArbiter&) = delete;

    // A lease for `user` (`reason` is only logged), or none when enforcing and the holder ranks
    // as high as `user` or higher. Numbers start at 1; a refusal takes none.
    virtual std::unique_ptr<LineLease> acquire(LineUser user, QString reason);

    [[nodiscard]] bool enforcing() const;
    // The newest lease not given back, when any.
    [[nodiscard]] std::optional<LineUser> holder() const;
    // How many granted leases are not given back.
    [[nodiscard]] int held() const;

private:
    struct Registry;
    std::shared_ptr<Registry> m_registry;
};

// The arbiter of a container the app has not wired (tests, tools): grants every request and
// logs nothing.
[[nodiscard]] LineArbiter* grantingLineArbiter();

// Reads "line_arbiter_enforcing" once at start-up (true only for a stored true; anything else,
// or none, is false), logs "LINE ARBITER enforcing=…" and keeps the value for the arbiter the
// app installs.
bool loadLineArbiterEnforcing(Preferences& prefs);
[[nodiscard]] bool lineArbiterEnforcing();

// The one arbiter of the app; read it, never watch it.
extern const Provider<LineArbiter*> lineArbiterProvider;

} // namespace tarvo::state
