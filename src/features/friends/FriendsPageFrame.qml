import QtQuick
import TarvoTV

// The frame of a friends page: the back button and title, the page's buttons at the far end of
// the bar, and a list body that a pull past its top refreshes.
FocusScope {
    id: frame

    property string title: ""
    default property alias content: column.data
    property alias actions: actionRow.data
    readonly property real bodyWidth: column.width

    signal refreshRequested()

    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    DpadRescue {
        anchors.fill: parent
        focus: true

        Item {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: TarvoSpacing.lg
            height: 48
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: TarvoSpacing.md
                PageBackButton {}
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: frame.title
                    textStyle: TarvoType.displaySmall
                }
            }
            Row {
                id: actionRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TarvoSpacing.md
            }
        }

        Flickable {
            id: flick
            objectName: "friendsPageList"
            anchors.top: bar.bottom
            anchors.topMargin: TarvoSpacing.sm
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 2 * TarvoSpacing.lg, 900)
            clip: true
            contentHeight: column.implicitHeight + 2 * TarvoSpacing.lg
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (flick.contentY < -80) frame.refreshRequested()

            Column {
                id: column
                y: TarvoSpacing.lg
                width: flick.width
                spacing: TarvoSpacing.md
            }
        }
    }
}
