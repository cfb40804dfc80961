pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Player

// What the sheet shows under its header: the connected receiver and its stop button, the search
// in progress, or the receivers found (with the last failure above them) or the empty view.
FocusScope {
    id: body
    required property CastSheetState castState

    implicitHeight: castState.connected ? connectedView.implicitHeight
                    : castState.searching ? searchingView.implicitHeight
                    : listView.implicitHeight

    Column {
        id: connectedView
        objectName: "castConnected"
        visible: body.castState.connected
        width: parent.width
        spacing: TarvoSpacing.sm
        StyledText {
            objectName: "castConnectedName"
            textStyle: TarvoType.titleLarge
            text: body.castState.connectedName
        }
        StyledText {
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            text: Strings.tr("cast_playing_here", Strings.revision)
        }
        Item { width: 1; height: TarvoSpacing.sm }
        CastPillButton {
            objectName: "castStop"
            focus: body.castState.connected
            fill: TarvoColors.error
            iconName: "stop"
            label: Strings.tr("stop_casting", Strings.revision)
            onSelect: body.castState.stop()
        }
    }

    Column {
        id: searchingView
        objectName: "castSearching"
        visible: !body.castState.connected && body.castState.searching
        width: parent.width
        spacing: TarvoSpacing.md
        topPadding: TarvoSpacing.lg
        bottomPadding: TarvoSpacing.lg
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: searchingView.visible
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            text: Strings.tr("searching_tvs", Strings.revision)
        }
    }

    Column {
        id: listView
        visible: !body.castState.connected && !body.castState.searching
        width: parent.width
        spacing: TarvoSpacing.sm

        StyledText {
            objectName: "castError"
            visible: body.castState.errorText !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.error
            text: body.castState.errorText
        }

        Repeater {
            model: body.castState.devices
            CastDeviceTile {
                id: tile
                required property string instanceName
                required property string displayName
                required property int index
                objectName: "castDevice_" + tile.instanceName
                width: listView.width
                name: tile.displayName
                connecting: body.castState.connectingName === tile.instanceName
                enabled: body.castState.canCast && !body.castState.busy
                focus: tile.index === 0
                onSelect: body.castState.choose(tile.instanceName)
            }
        }

        Column {
            objectName: "castEmpty"
            visible: body.castState.empty
            width: parent.width
            spacing: TarvoSpacing.sm
            topPadding: TarvoSpacing.md
            TarvoIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "tv_off"
                size: 40
                color: TarvoColors.textTertiary
            }
            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                textStyle: TarvoType.titleMedium
                text: Strings.tr("no_tvs_found", Strings.revision)
            }
            StyledText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textSecondary
                text: Strings.tr("cast_empty_hint", Strings.revision)
            }
            Item { width: 1; height: TarvoSpacing.xs }
            CastPillButton {
                objectName: "castSearchAgain"
                anchors.horizontalCenter: parent.horizontalCenter
                focus: body.castState.empty
                iconName: "refresh"
                label: Strings.tr("search_again", Strings.revision)
                onSelect: body.castState.search()
            }
        }
    }
}
