#pragma once

// The main scaffold's tabs in one place: the enum QML and C++ name them by, each tab's text key
// and icon, and the screen (a Component) each tab shows. A section puts its screen into its
// tab's property when it lands; a tab without one says the section is not available yet.

#include "state/lists/RowListModel.h"
#include "state/shell/ShellCells.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <vector>

namespace tarvo::app {

// One tab as the bars and the tab stack show it.
struct ScaffoldTabRow {
    int tab{0};
    QString textKey;
    QString iconName;
    bool operator==(const ScaffoldTabRow&) const = default;
    [[nodiscard]] int key() const { return tab; }
    // Roles: "tab" (int, a ScaffoldTabs.Tab), "textKey" (the section's text key), "iconName".
    static std::vector<state::RowRole<ScaffoldTabRow>> roles() {
        return {{"tab", &ScaffoldTabRow::tab},
                {"textKey", &ScaffoldTabRow::textKey},
                {"iconName", &ScaffoldTabRow::iconName}};
    }
};

class ScaffoldTabs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent* home READ home WRITE setHome NOTIFY screensChanged)
    Q_PROPERTY(QQmlComponent* live READ live WRITE setLive NOTIFY screensChanged)
    Q_PROPERTY(QQmlComponent* movies READ movies WRITE setMovies NOTIFY screensChanged)
    Q_PROPERTY(QQmlComponent* series READ series WRITE setSeries NOTIFY screensChanged)
    Q_PROPERTY(QQmlComponent* radio READ radio WRITE setRadio NOTIFY screensChanged)
    Q_PROPERTY(QQmlComponent* hub READ hub WRITE setHub NOTIFY screensChanged)
    Q_PROPERTY(QQmlComponent* search READ search WRITE setSearch NOTIFY screensChanged)
    // Each tab's screen (a Component, or null) in tab order.
    Q_PROPERTY(QVariantList screens READ screens NOTIFY screensChanged)
    // Every tab in order (roles of ScaffoldTabRow): the narrow layout's bottom bar shows them all.
    Q_PROPERTY(QAbstractListModel* sections READ sections CONSTANT)
    // The tabs of the wide layout's bar (Home to Hub): Search is a button of its own there.
    Q_PROPERTY(QAbstractListModel* barSections READ barSections CONSTANT)
public:
    enum Tab { Home, Live, Movies, Series, Radio, Hub, Search };
    Q_ENUM(Tab)
    static constexpr int kCount = 7;

    explicit ScaffoldTabs(QObject* parent = nullptr);

    // The text key ("home", "live", ...) and the icon name of a tab; empty outside the enum.
    [[nodiscard]] static QString key(int tab);
    [[nodiscard]] static QString icon(int tab);
    // True for the tabs the wide layout's bar shows as tabs.
    [[nodiscard]] static bool inBar(int tab) { return tab >= Home && tab <= Hub; }

    [[nodiscard]] QQmlComponent* screen(Tab tab) const { return m_screens[std::size_t(tab)]; }
    void setScreen(Tab tab, QQmlComponent* component);

    [[nodiscard]] QQmlComponent* home() const { return screen(Home); }
    void setHome(QQmlComponent* c) { setScreen(Home, c); }
    [[nodiscard]] QQmlComponent* live() const { return screen(Live); }
    void setLive(QQmlComponent* c) { setScreen(Live, c); }
    [[nodiscard]] QQmlComponent* movies() const { return screen(Movies); }
    void setMovies(QQmlComponent* c) { setScreen(Movies, c); }
    [[nodiscard]] QQmlComponent* series() const { return screen(Series); }
    void setSeries(QQmlComponent* c) { setScreen(Series, c); }
    [[nodiscard]] QQmlComponent* radio() const { return screen(Radio); }
    void setRadio(QQmlComponent* c) { setScreen(Radio, c); }
    [[nodiscard]] QQmlComponent* hub() const { return screen(Hub); }
    void setHub(QQmlComponent* c) { setScreen(Hub, c); }
    [[nodiscard]] QQmlComponent* search() const { return screen(Search); }
    void setSearch(QQmlComponent* c) { setScreen(Search, c); }

    [[nodiscard]] QVariantList screens() const;
    [[nodiscard]] QAbstractListModel* sections() { return &m_sections; }
    [[nodiscard]] QAbstractListModel* barSections() { return &m_barSections; }

Q_SIGNALS:
    void screensChanged();

private:
    std::array<QPointer<QQmlComponent>, kCount> m_screens;
    state::RowListModel<ScaffoldTabRow> m_sections;
    state::RowListModel<ScaffoldTabRow> m_barSections;
};

// The scaffold's tabs are the shell's tabs, in the same order.
static_assert(int(ScaffoldTabs::Home) == int(state::ShellTab::Home) &&
              int(ScaffoldTabs::Live) == int(state::ShellTab::Live) &&
              int(ScaffoldTabs::Movies) == int(state::ShellTab::Movies) &&
              int(ScaffoldTabs::Series) == int(state::ShellTab::Series) &&
              int(ScaffoldTabs::Radio) == int(state::ShellTab::Radio) &&
              int(ScaffoldTabs::Hub) == int(state::ShellTab::Hub) &&
              int(ScaffoldTabs::Search) == int(state::ShellTab::Search) &&
              ScaffoldTabs::kCount == state::kShellTabCount);

} // namespace tarvo::app
