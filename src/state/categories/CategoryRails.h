#pragma once

// Two small stores that shape the category rails: live categories pinned from any playlist (they
// arrive from the user's other devices and can be removed here), and the user's own order of
// live, film and series categories.

#include "data/models/Category.h"
#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"

#include <QJsonObject>
#include <QStringList>

#include <map>
#include <vector>

namespace tarvo::state {

struct PinnedCategory {
    QString playlistId;
    QString categoryId;
    QString name;

    // {"pid", "id", "name"}, in that order when written.
    [[nodiscard]] QString toJsonText() const;
    [[nodiscard]] static std::optional<PinnedCategory> fromJson(const QJsonObject& obj);
    bool operator==(const PinnedCategory&) const = default;
};

inline const QString kPinnedLiveCategoriesKey = QStringLiteral("pinned_live_categories");

// "pin:" + playlist id + ":" + category id: the id of a pinned entry on the live rail.
[[nodiscard]] QString pinSelId(const QString& playlistId, const QString& categoryId);
[[nodiscard]] bool isPinnedSel(const QString& selectionId);
[[nodiscard]] QString pinPlaylistOf(const QString& selectionId);
// Everything after the playlist id: a category id may itself contain ':'.
[[nodiscard]] QString pinCategoryOf(const QString& selectionId);

// The stored text of a pin list: a JSON list without spaces; empty for no pins.
[[nodiscard]] QString encodePins(const std::vector<PinnedCategory>& pins);

class PinnedCategoriesNotifier : public Notifier {
    Q_OBJECT
public:
    explicit PinnedCategoriesNotifier(Preferences& prefs);
    ~PinnedCategoriesNotifier() override;

    [[nodiscard]] const std::vector<PinnedCategory>& state() const { return m_state; }
    [[nodiscard]] static std::vector<PinnedCategory> decode(const QString& text);
    void unpin(const QString& playlistId, const QString& categoryId);
    void adoptStoredPins(std::vector<PinnedCategory> pins);

    // The notifier created last; the sync hands it received pins.
    [[nodiscard]] static PinnedCategoriesNotifier* liveInstance();

private:
    Preferences& m_prefs;
    std::vector<PinnedCategory> m_state;
};

// Stores pins received from the sync and hands them to the live notifier; true when the stored
// list changed. Raises no sync mark: the change came from the sync.
bool applyRemotePinnedCategories(Preferences& prefs, const std::vector<PinnedCategory>& pins);

extern const NotifierProvider<PinnedCategoriesNotifier> pinnedLiveCategoriesProvider;

enum class CatOrderKind { Live, Movie, Series };
[[nodiscard]] QString catOrderKindName(CatOrderKind kind);

class CategoryOrderNotifier : public Notifier {
    Q_OBJECT
public:
    explicit CategoryOrderNotifier(Preferences& prefs);
    [[nodiscard]] const std::map<CatOrderKind, QStringList>& state() const { return m_state; }
    [[nodiscard]] QStringList orderOf(CatOrderKind kind) const;
    // `ids`: every category id in the order shown now. The stored list is exactly that list after
    // the move, so ids no longer shown drop out.
    void moveUp(CatOrderKind kind, const QStringList& ids, const QString& id);
    void moveDown(CatOrderKind kind, const QStringList& ids, const QString& id);

private:
    void move(CatOrderKind kind, const QStringList& ids, const QString& id, int step);
    Preferences& m_prefs;
    std::map<CatOrderKind, QStringList> m_state;
};

extern const NotifierProvider<CategoryOrderNotifier> categoryOrderProvider;

// The categories in the saved order; those the order does not name follow in their own order.
[[nodiscard]] std::vector<Category> applyCategoryOrder(const QStringList& order, std::vector<Category> categories);

} // namespace tarvo::state
