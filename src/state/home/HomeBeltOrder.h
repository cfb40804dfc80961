#pragma once

// The belts of the home page and the user's order of them. The order is stored as the belts'
// keys under "home_belt_order" (one list for the whole install); a list stored by an older
// version, or edited by hand, is merged so that every belt appears exactly once.

#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tarvo::state {

enum class HomeBelt : std::uint8_t {
    continueWatching,
    top10,
    shorts,
    cinema,
    watchlist,
    movies,
    series,
    live,
    recordings,
    sharedWithMe,
    movieCategories,
    seriesCategories,
};

inline constexpr int kHomeBeltCount = 12;

// The twelve belts in their default order.
[[nodiscard]] const QList<HomeBelt>& defaultHomeBeltOrder();
// The stored key ("continue_watching", "top10", …) and the translation key of the belt's name.
[[nodiscard]] QString homeBeltKey(HomeBelt belt);
[[nodiscard]] QString homeBeltLabelKey(HomeBelt belt);
[[nodiscard]] std::optional<HomeBelt> homeBeltOfKey(const QString& key);

// A stored list of keys as an order holding every belt once: unknown keys dropped, a repeated key
// kept at its first place, missing belts added (shorts after continue watching, cinema after the
// top 10, the others at the end).
[[nodiscard]] QList<HomeBelt> mergeHomeBeltOrder(const QStringList& stored);

class HomeBeltOrderNotifier : public Notifier {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("home_belt_order");

    // Reads the stored order at once (the store answers from memory), so no move can come
    // before it and be lost.
    explicit HomeBeltOrderNotifier(Preferences& prefs);

    [[nodiscard]] const QList<HomeBelt>& state() const { return m_state; }

    // One place towards the top / the bottom; nothing for the first / last belt.
    void moveUp(HomeBelt belt);
    void moveDown(HomeBelt belt);
    // The default order, and no stored list.
    void reset();

private:
    void swap(qsizetype a, qsizetype b);
    void persist();

    Preferences& m_prefs;
    QList<HomeBelt> m_state;
};

extern const NotifierProvider<HomeBeltOrderNotifier> homeBeltOrderProvider;

} // namespace tarvo::state
