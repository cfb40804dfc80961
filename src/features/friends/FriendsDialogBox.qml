import QtQuick
import TarvoTV

// The frame of a friends dialog: a scrim that answers nothing when tapped, and a centred panel
// with a title and the dialog's content.
FocusScope {
    id: dialog

    property string title: ""
    property real panelWidth: 560
    default property alias content: column.data

    signal dismissed()

    function close() {
        const nav = dialog.RootNavigator.navigator
        if (!nav) return
        if (nav.currentPage === dialog) nav.pop()
        else nav.remove(dialog)
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.dismissed()
    Keys.onBackPressed: dialog.dismissed()

    MouseArea {
        anchors.fill: parent
        onClicked: dialog.dismissed()
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TarvoSpacing.xl, dialog.panelWidth + 2 * TarvoSpacing.xl)
        height: Math.min(parent.height - 2 * TarvoSpacing.xl, column.implicitHeight + 2 * TarvoSpacing.xl)
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        MouseArea { anchors.fill: parent }
        DpadRescue {
            anchors.fill: parent
            focus: true
            Column {
                id: column
                x: TarvoSpacing.xl
                y: TarvoSpacing.xl
                width: parent.width - 2 * TarvoSpacing.xl
                spacing: TarvoSpacing.md
                StyledText {
                    visible: dialog.title !== ""
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: dialog.title
                    textFormat: Text.PlainText
                    textStyle: TarvoType.titleLarge
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
