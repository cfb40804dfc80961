import QtQuick
import TarvoTV

// A plain header pill with an icon and a label already translated. Down goes to `onDown` (the
// key is consumed only when it answers true) and Up to `onUp`, each when given; otherwise the
// keys go on to the screen.
Item {
    id: root

    property string icon: ""
    property string label: ""
    // function() -> bool, or null.
    property var onDown: null
    // function(), or null.
    property var onUp: null

    readonly property alias focusNode: pill

    signal triggered()

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight

    Keys.onPressed: (event) => { event.accepted = PillKeys.handle(event.key, root.onDown, root.onUp) } // qmllint disable type

    TarvoFocusable {
        id: pill
        objectName: "catalogHeaderPill"
        borderRadius: 24
        insets: 4
        glow: false
        onSelect: root.triggered()
        Rectangle {
            implicitWidth: content.implicitWidth + 2 * TarvoSpacing.lg
            implicitHeight: 44
            radius: 24
            color: TarvoColors.bgTertiary
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 8
                TarvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.icon
                    size: 18
                    color: TarvoColors.textSecondary
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: TarvoType.titleMedium
                    color: "white"
                    text: root.label
                }
            }
        }
    }
}
