import QtQuick

// Loads a pane that another part of the screen supplies and hands it plain values: every key
// of `values` that the loaded item has as a property is set on it, again whenever `values`
// changes. Keys the pane does not declare are left out.
Loader {
    id: pane

    property var values: ({})

    function push() {
        if (!pane.item) return
        for (const key in pane.values) {
            if (key in pane.item) pane.item[key] = pane.values[key]
        }
    }

    onLoaded: push()
    onValuesChanged: push()
}
