#include "app/scaffold/ScaffoldTabs.h"

#include <QVariantMap>

namespace tarvo::app {

namespace {

struct TabLook {
    const char* key;
    const char* icon;
};
constexpr std::array<TabLook, ScaffoldTabs::kCount> kTabLooks{{{"home", "home"},
                                                               {"live", "live_tv"},
                                                               {"movies", "movie"},
                                                               {"series", "video_library"},
                                                               {"radio", "radio"},
                                                               {"hub", "apps"},
                                                               {"search", "search"}}};

QVariantList sectionList(bool barOnly) {
    QVariantList out;
    for (int tab = 0; tab < ScaffoldTabs::kCount; ++tab) {
        if (barOnly && !ScaffoldTabs::inBar(tab)) continue;
        out.push_back(QVariantMap{{QStringLiteral("tab"), tab},
                                  {QStringLiteral("key"), ScaffoldTabs::key(tab)},
                                  {QStringLiteral("icon"), ScaffoldTabs::icon(tab)}});
    }
    return out;
}

} // namespace

ScaffoldTabs::ScaffoldTabs(QObject* parent) : QObject(parent) {}

QString ScaffoldTabs::key(int tab) {
    return tab >= 0 && tab < kCount ? QString::fromLatin1(kTabLooks[std::size_t(tab)].key) : QString();
}

QString ScaffoldTabs::icon(int tab) {
    return tab >= 0 && tab < kCount ? QString::fromLatin1(kTabLooks[std::size_t(tab)].icon) : QString();
}

void ScaffoldTabs::setScreen(Tab tab, QQmlComponent* component) {
    if (m_screens[std::size_t(tab)] == component) return;
    m_screens[std::size_t(tab)] = component;
    Q_EMIT screensChanged();
}

QVariantList ScaffoldTabs::screens() const {
    QVariantList out;
    for (const auto& screen : m_screens) out.push_back(QVariant::fromValue(screen.data()));
    return out;
}

QVariantList ScaffoldTabs::sections() { return sectionList(false); }

QVariantList ScaffoldTabs::barSections() { return sectionList(true); }

} // namespace tarvo::app
