import QtQuick
import TarvoTV.Films

// Registers an item of the tab under its focus label while both exist, so the tab's key rules
// can find it. `method` names an invokable of the item that places focus itself.
QtObject {
    id: node

    required property VodTabState tab
    required property string label
    property Item target: null
    property string method: ""

    property Item registered: null
    function attach() {
        if (node.registered) node.tab.detachNode(node.label, node.registered)
        node.registered = node.target
        if (node.target) node.tab.attachNode(node.label, node.target, node.method)
    }
    onTargetChanged: attach()
    Component.onCompleted: attach()
    Component.onDestruction: if (node.registered) node.tab.detachNode(node.label, node.registered)
}
