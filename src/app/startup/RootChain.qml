import QtQuick
import TarvoTV
import TarvoTV.App

// The home page of the root navigator. Everything in it is built afresh when another palette is
// chosen, so nothing keeps a colour of the old one.
FocusScope {
    id: chain
    objectName: "rootChain"
    focus: true

    property string paletteId: TarvoColors.paletteId
    onPaletteIdChanged: {
        tree.active = false
        tree.active = true
    }

    Loader {
        id: tree
        anchors.fill: parent
        focus: true
        sourceComponent: Component { FirstRunDisclaimerGate { focus: true } }
    }
}
