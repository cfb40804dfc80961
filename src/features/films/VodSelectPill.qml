import QtQuick
import TarvoTV
import TarvoTV.Films

// The pill that turns multi-select on ("Select") and off ("Done").
CatalogHeaderButton {
    id: pill
    required property VodTabState tab
    objectName: "vodSelectPill"
    icon: tab.selectMode ? "close" : "checklist"
    label: Strings.tr(tab.selectMode ? "done" : "select", Strings.revision)
    onTriggered: pill.tab.toggleSelectMode()
}
