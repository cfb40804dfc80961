pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Player

// The small cast icon of the navigation bar: present only while a receiver casts; selecting it
// opens the cast sheet over the window with the connected receiver and its stop button.
TarvoFocusable {
    id: button
    objectName: "castButton"

    // Where the sheet opens: the window's content by default.
    property Item sheetHost: Window.window ? Window.window.contentItem : null
    property Item openSheet: null

    visible: castButtonState.casting
    width: visible ? 44 : 0
    height: visible ? 44 : 0
    borderRadius: 22

    CastButtonState {
        id: castButtonState
    }

    TarvoIcon {
        anchors.centerIn: parent
        name: "cast_connected"
        size: 24
        color: TarvoColors.accent
    }

    ToolTip.visible: button.visible && (button.hovered || button.activeFocus)
    ToolTip.delay: 400
    ToolTip.text: castButtonState.tooltip

    onSelect: {
        if (button.openSheet || !button.sheetHost)
            return;
        button.openSheet = sheetComponent.createObject(button.sheetHost, {});
        button.openSheet.forceActiveFocus();
    }

    Component {
        id: sheetComponent
        CastSheet {
            id: shownSheet
            isLive: false
            url: ""
            onClosed: {
                button.openSheet = null;
                shownSheet.destroy();
                if (button.visible)
                    button.forceActiveFocus();
            }
        }
    }
}
