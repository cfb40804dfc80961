/*
 * Moves focus between the tab's views by label instead of by direct reference. Views attach and
 * detach their items; for a key press, focusAt() tells where focus is, vodChipDownTargets() turns
 * that place into an ordered list of labels, and focusFirstOf() takes the first one that accepts
 * focus. The target list is built without looking at the registered items, so it may name some
 * that are absent or hidden.
 */
#include "features/films/VodTabFocus.h"

#include "widgets/focus/FocusTree.h"

#include <QMetaObject>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

QStringList vodChipDownTargets(VodSection section, VodFocusAt at, bool groupOpen, bool series, bool sentShown) {
    const QString prefix = series ? u"series"_s : u"movies"_s;
    if (section == VodSection::categories) {
        switch (at) {
        case VodFocusAt::chip:
            if (series) return {u"catalogSortStop"_s, prefix + u"CatDropdown"_s, prefix + u"CatSearch"_s};
            return {u"catalogSortStop"_s};
        case VodFocusAt::sortControl:
            return {prefix + u"PlaylistPill"_s, prefix + u"CatDropdown"_s, prefix + u"CatSearch"_s};
        case VodFocusAt::playlistOrCategory: return {prefix + u"CatSearch"_s};
        case VodFocusAt::other: return {};
        }
    }
    // Outside the categories section only the chips have Down targets; from elsewhere the list is
    // empty and focusFirstOf() answers false.
    if (at != VodFocusAt::chip) return {};
    switch (section) {
    case VodSection::continueWatching:
    case VodSection::recentlyWatched: return {prefix + u"RecentBtn"_s};
    case VodSection::discover: return {prefix + u"DiscoverChip"_s};
    case VodSection::sharedWithMe:
        // The half now showing comes first, with the manage button as the fallback.
        return {prefix + (sentShown ? u"SharedByMeHalf"_s : u"SharedWithMeHalf"_s), prefix + u"ManageShares"_s};
    case VodSection::favourites:
        if (!groupOpen) return {prefix + u"GroupBar"_s, u"poster"_s};
        return {u"poster"_s};
    default: return {u"poster"_s};
    }
}

void VodTabFocus::attach(const QString& label, QQuickItem* item, const QString& method) {
    if (!item) return;
    // A label holds one item, so a second attach replaces the first.
    m_nodes.insert(label, Node{item, method});
}

void VodTabFocus::detach(const QString& label, QQuickItem* item) {
    auto it = m_nodes.find(label);
    if (it != m_nodes.end() && it->item == item) m_nodes.erase(it);
}

// Null also stands for an item that was destroyed without detaching, as its QPointer clears
// itself.
QQuickItem* VodTabFocus::item(const QString& label) const {
    const auto it = m_nodes.constFind(label);
    return it != m_nodes.constEnd() ? it->item.data() : nullptr;
}

bool VodTabFocus::attached(const QString& label) const {
    const QQuickItem* node = item(label);
    // Visible and enabled take the parents into account in Qt Quick, so an item inside a hidden
    // section does not count as attached.
    return node && node->window() && node->isVisible() && node->isEnabled();
}

bool VodTabFocus::hasActiveFocus(const QString& label) const {
    const QQuickItem* node = item(label);
    return node && node->hasActiveFocus();
}

bool VodTabFocus::focus(const QString& label) {
    if (!attached(label)) return false;
    // A copy, because the invoked method may attach or detach items and so change the hash during
    // the call.
    const Node node = m_nodes.value(label);
    if (!node.method.isEmpty()) {
        QVariant answer;
        // The method must return a QVariant, as untyped QML functions do. A call that cannot be
        // made counts as focus not taken, which lets focusFirstOf() go on to the next label.
        if (!QMetaObject::invokeMethod(node.item, node.method.toLatin1().constData(), Q_RETURN_ARG(QVariant, answer)))
            return false;
        return answer.toBool();
    }
    return focus::moveFocus(node.item);
}

bool VodTabFocus::focusFirstOf(const QStringList& labels) {
    for (const QString& l : labels)
        if (focus(l)) return true;
    return false;
}

VodFocusAt VodTabFocus::focusAt(const QString& prefix) const {
    // Chips are labelled by section index from 0, such as "moviesChip0".
    for (int i = 0; i < kVodSectionCount; ++i)
        if (hasActiveFocus(prefix + u"Chip"_s + QString::number(i))) return VodFocusAt::chip;
    // This label has no prefix: both tabs use the same one.
    if (hasActiveFocus(u"catalogSortStop"_s)) return VodFocusAt::sortControl;
    if (hasActiveFocus(prefix + u"PlaylistPill"_s) || hasActiveFocus(prefix + u"CatDropdown"_s))
        return VodFocusAt::playlistOrCategory;
    return VodFocusAt::other;
}

} // namespace tarvo::ui
