import QtQuick
import QtQuick.Controls
import TarvoTV

// One receiver in the cast sheet: a TV icon and its name; "Connecting…" and a spinner while it
// is being connected.
TarvoFocusable {
    id: tile
    property string name: ""
    property bool connecting: false

    borderRadius: 10
    implicitHeight: 56
    opacity: enabled || connecting ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: TarvoColors.bgTertiary
        Row {
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            spacing: TarvoSpacing.md
            TarvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "tv"
                size: 24
                color: "white"
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                StyledText {
                    textStyle: TarvoType.bodyLarge
                    text: tile.name
                }
                StyledText {
                    visible: tile.connecting
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    text: Strings.tr("connecting", Strings.revision)
                }
            }
        }
        BusyIndicator {
            objectName: "castTileSpinner"
            visible: tile.connecting
            running: tile.connecting
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
        }
    }
}
