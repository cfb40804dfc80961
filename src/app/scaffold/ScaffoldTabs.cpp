/*
 * Holds the fixed look of the tabs and the component set for each one. The constructor turns the
 * table into two row lists, one with every tab and one with the wide bar's, and neither changes
 * afterwards. Screens arrive later through setScreen(), whose signal makes QML read screens()
 * again.
 */
#include "app/scaffold/ScaffoldTabs.h"

namespace tarvo::app {

namespace {

struct TabLook {
    const char* key;
    const char* icon;
};
// Indexed by the Tab value, so the rows must keep the enum's order. A row too many fails to
// compile, but a missing one would leave null pointers.
constexpr std::array<TabLook, ScaffoldTabs::kCount> kTabLooks{{{"home", "home"},
                                                               {"live", "live_tv"},
                                                               {"movies", "movie"},
                                                               {"series", "video_library"},
                                                               {"radio", "radio"},
                                                               {"hub", "apps"},
                                                               {"search", "search"}}};

std::vector<ScaffoldTabRow> tabRows(bool barOnly) {
    std::vector<ScaffoldTabRow> out;
    for (int tab = 0; tab < ScaffoldTabs::kCount; ++tab)
        if (!barOnly || ScaffoldTabs::inBar(tab)) out.push_back({tab, ScaffoldTabs::key(tab), ScaffoldTabs::icon(tab)});
    return out;
}

} // namespace

ScaffoldTabs::ScaffoldTabs(QObject* parent) : QObject(parent) {
    m_sections.setRows(tabRows(false));
    m_barSections.setRows(tabRows(true));
}

QString ScaffoldTabs::key(int tab) {
    return tab >= 0 && tab < kCount ? QString::fromLatin1(kTabLooks[std::size_t(tab)].key) : QString();
}

QString ScaffoldTabs::icon(int tab) {
    return tab >= 0 && tab < kCount ? QString::fromLatin1(kTabLooks[std::size_t(tab)].icon) : QString();
}

void ScaffoldTabs::setScreen(Tab tab, QQmlComponent* component) {
    // Setting the same component again emits nothing, so bindings to the screens are not evaluated
    // again.
    if (m_screens[std::size_t(tab)] == component) return;
    m_screens[std::size_t(tab)] = component;
    Q_EMIT screensChanged();
}

QVariantList ScaffoldTabs::screens() const {
    QVariantList out;
    // A tab with no component, or a destroyed one, still adds a null entry, so list positions stay
    // equal to tab values.
    for (const auto& screen : m_screens) out.push_back(QVariant::fromValue(screen.data()));
    return out;
}

} // namespace tarvo::app
