/*
 * Reads the pinned live categories and the category orders from the preferences, keeps them in
 * memory and writes changes back as JSON text. A pin removed here goes from memory to listeners to
 * the preferences and then raises the sync mark; pins that arrive from the sync are stored first
 * and then handed to the live notifier without a mark. The order notifier holds one id list per
 * kind, which applyCategoryOrder turns into a sorted rail. Both notifiers keep a reference to the
 * preferences, which must outlive them.
 */
#include "state/categories/CategoryRails.h"

#include "data/database/SyncSignal.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <unordered_map>

namespace tarvo::state {

namespace {

PinnedCategoriesNotifier* g_livePins = nullptr;

// Ids may arrive as JSON numbers: 42 becomes "42", the same as the text "42". Seventeen
// significant digits keep larger whole numbers from turning into exponent form too early. Null,
// lists and objects give an empty text.
QString jsonText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// QJsonObject sorts its keys, so the list is written by hand to keep "pid", "id", "name".
QString quoted(const QString& s) {
    // Lets Qt do the escaping: the text is written as a list of one item and the two brackets are
    // cut off.
    const QByteArray arr = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(arr.mid(1, arr.size() - 2));
}

} // namespace

QString PinnedCategory::toJsonText() const {
    // The three texts go into one arg() call, which replaces in a single pass; chained calls would
    // also replace a "%2" that is part of an id.
    return QStringLiteral("{\"pid\":%1,\"id\":%2,\"name\":%3}")
        .arg(quoted(playlistId), quoted(categoryId), quoted(name));
}

std::optional<PinnedCategory> PinnedCategory::fromJson(const QJsonObject& obj) {
    PinnedCategory p{jsonText(obj.value(QStringLiteral("pid"))), jsonText(obj.value(QStringLiteral("id"))),
                     jsonText(obj.value(QStringLiteral("name")))};
    // Both ids are needed to find the category again; an empty name is accepted.
    if (p.playlistId.isEmpty() || p.categoryId.isEmpty()) return std::nullopt;
    return p;
}

QString pinSelId(const QString& playlistId, const QString& categoryId) {
    return QStringLiteral("pin:") + playlistId + QLatin1Char(':') + categoryId;
}

bool isPinnedSel(const QString& selectionId) { return selectionId.startsWith(QStringLiteral("pin:")); }

QString pinPlaylistOf(const QString& selectionId) {
    const QStringList parts = selectionId.split(QLatin1Char(':'));
    return parts.size() < 3 ? QString() : parts[1];
}

// "pin:p1:a:b" splits into "pin", "p1", "a" and "b", and the last two are joined again to "a:b".
// With fewer than three parts, as in "pin:p1", the result is empty.
QString pinCategoryOf(const QString& selectionId) {
    const QStringList parts = selectionId.split(QLatin1Char(':'));
    return parts.size() < 3 ? QString() : parts.mid(2).join(QLatin1Char(':'));
}

QString encodePins(const std::vector<PinnedCategory>& pins) {
    if (pins.empty()) return {};
    QStringList items;
    for (const auto& p : pins) items << p.toJsonText();
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

PinnedCategoriesNotifier::PinnedCategoriesNotifier(Preferences& prefs) : m_prefs(prefs) {
    g_livePins = this;
    m_state = decode(m_prefs.stringValue(kPinnedLiveCategoriesKey));
}

PinnedCategoriesNotifier::~PinnedCategoriesNotifier() {
    // A newer notifier may have registered itself since; its pointer must not be cleared by the
    // older one.
    if (g_livePins == this) g_livePins = nullptr;
}

PinnedCategoriesNotifier* PinnedCategoriesNotifier::liveInstance() { return g_livePins; }

std::vector<PinnedCategory> PinnedCategoriesNotifier::decode(const QString& text) {
    std::vector<PinnedCategory> out;
    if (text.isEmpty()) return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray()) return out;
    for (const auto& item : doc.array()) {
        if (!item.isObject()) continue;
        if (auto pin = PinnedCategory::fromJson(item.toObject())) out.push_back(*pin);
    }
    return out;
}

// Removes every pin with this pair of ids. Without a match nothing is written, signalled or marked
// for the sync. The signal goes out before the preferences are written, so listeners must read
// state(), not the stored text.
void PinnedCategoriesNotifier::unpin(const QString& playlistId, const QString& categoryId) {
    auto next = m_state;
    const auto removed = std::erase_if(
        next, [&](const PinnedCategory& p) { return p.playlistId == playlistId && p.categoryId == categoryId; });
    if (removed == 0) return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
    if (m_state.empty()) m_prefs.remove(kPinnedLiveCategoriesKey);
    else m_prefs.setValue(kPinnedLiveCategoriesKey, encodePins(m_state));
    SyncSignal::markUser();
}

// Changes memory only: the caller has already stored the list, and a sync mark here would send
// received pins back as a user's change.
void PinnedCategoriesNotifier::adoptStoredPins(std::vector<PinnedCategory> pins) {
    if (pins == m_state) return;
    m_state = std::move(pins);
    Q_EMIT stateChanged();
}

bool applyRemotePinnedCategories(Preferences& prefs, const std::vector<PinnedCategory>& pins) {
    const QString stored = prefs.stringValue(kPinnedLiveCategoriesKey);
    const QString next = encodePins(pins);
    // The comparison is between texts, so a stored list with the same pins but other spacing
    // counts as changed and is rewritten. No pins encode to an empty text, for which the key is
    // removed.
    if (stored == next) return false;
    if (next.isEmpty()) prefs.remove(kPinnedLiveCategoriesKey);
    else prefs.setValue(kPinnedLiveCategoriesKey, next);
    if (auto* live = PinnedCategoriesNotifier::liveInstance()) live->adoptStoredPins(pins);
    return true;
}

QString catOrderKindName(CatOrderKind kind) {
    // These names are part of the preference keys, for example "category_order_live"; changing one
    // would leave the saved order unread.
    switch (kind) {
    case CatOrderKind::Live: return QStringLiteral("live");
    case CatOrderKind::Movie: return QStringLiteral("movie");
    case CatOrderKind::Series: return QStringLiteral("series");
    }
    return {};
}

namespace {
QString orderKey(CatOrderKind kind) { return QStringLiteral("category_order_") + catOrderKindName(kind); }
} // namespace

CategoryOrderNotifier::CategoryOrderNotifier(Preferences& prefs) : m_prefs(prefs) {
    for (const auto kind : {CatOrderKind::Live, CatOrderKind::Movie, CatOrderKind::Series}) {
        const QJsonDocument doc = QJsonDocument::fromJson(m_prefs.stringValue(orderKey(kind)).toUtf8());
        // A kind without a usable list gets no entry, so orderOf returns an empty list and the
        // rail keeps its own order.
        if (!doc.isArray() || doc.array().isEmpty()) continue;
        QStringList ids;
        for (const auto& v : doc.array()) ids << jsonText(v);
        m_state[kind] = ids;
    }
}

QStringList CategoryOrderNotifier::orderOf(CatOrderKind kind) const {
    const auto it = m_state.find(kind);
    return it == m_state.end() ? QStringList{} : it->second;
}

void CategoryOrderNotifier::moveUp(CatOrderKind kind, const QStringList& ids, const QString& id) {
    move(kind, ids, id, -1);
}
void CategoryOrderNotifier::moveDown(CatOrderKind kind, const QStringList& ids, const QString& id) {
    move(kind, ids, id, 1);
}

void CategoryOrderNotifier::move(CatOrderKind kind, const QStringList& ids, const QString& id, int step) {
    QStringList next = ids;
    const int at = static_cast<int>(next.indexOf(id));
    const int to = at + step;
    // An unknown id has index -1, and one step down would make the target 0, so the start is
    // checked as well as the target. In [a, b, c], moving b up swaps 1 and 0 to give [b, a, c];
    // moving a up does nothing.
    if (at < 0 || to < 0 || to >= next.size()) return;
    next.swapItemsAt(at, to);
    auto state = m_state;
    state[kind] = next;
    m_state = std::move(state);
    Q_EMIT stateChanged();
    m_prefs.setValue(orderKey(kind),
                     QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(next)).toJson(QJsonDocument::Compact)));
}

std::vector<Category> applyCategoryOrder(const QStringList& order, std::vector<Category> categories) {
    if (order.isEmpty() || categories.size() < 2) return categories;
    std::unordered_map<QString, int> position;
    for (int i = 0; i < order.size(); ++i) position[order[i]] = i;
    // Named categories come before unnamed ones, and two unnamed ones compare as equal, so the
    // stable sort leaves them as they were: order [c, a] turns a, b, c into c, a, b.
    std::stable_sort(categories.begin(), categories.end(), [&](const Category& a, const Category& b) {
        const auto pa = position.find(a.categoryId());
        const auto pb = position.find(b.categoryId());
        if (pa != position.end() && pb != position.end()) return pa->second < pb->second;
        return pa != position.end() && pb == position.end();
    });
    return categories;
}

} // namespace tarvo::state

namespace tarvo::state {

const NotifierProvider<PinnedCategoriesNotifier> pinnedLiveCategoriesProvider{
    "pinnedLiveCategoriesProvider",
    [](Ref& ref) { return std::make_unique<PinnedCategoriesNotifier>(*ref.read(preferencesProvider)); }};

const NotifierProvider<CategoryOrderNotifier> categoryOrderProvider{
    "categoryOrderProvider",
    [](Ref& ref) { return std::make_unique<CategoryOrderNotifier>(*ref.read(preferencesProvider)); }};

} // namespace tarvo::state
