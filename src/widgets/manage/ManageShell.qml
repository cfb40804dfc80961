import QtQuick
import TarvoTV

// The frame of a manage page: the back button, the title and an optional trailing button on one
// line, an optional hint under the title, then the body. Up from the top reaches the back button;
// the other arrows that find nothing leave the focus where it is; a page that lost the focus gets
// it back through `reseatRequested`.
FocusScope {
    id: shell

    property string title: ""
    property string hint: ""
    property Item trailing: null
    // Focus has to be put back on the page.
    signal reseatRequested()
    default property alias body: bodyHost.data
    readonly property alias backButton: back
    readonly property alias bodyArea: bodyHost

    function goBack() {
        const nav = shell.RootNavigator.navigator
        if (nav) nav.maybePop()
    }

    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    onTrailingChanged: if (shell.trailing) shell.trailing.parent = trailingHost

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    HeldOkGuard {
        anchors.fill: parent

        DpadRescue {
            id: rescue
            anchors.fill: parent
            focus: true
            // The nearest control that way first; past the top the back button, past any other
            // edge nothing moves.
            upHandler: function () {
                if (!FocusKit.moveFocusDirectionally(FocusKit.Up)) back.forceActiveFocus()
                return true
            }
            rightHandler: function () { FocusKit.moveFocusDirectionally(FocusKit.Right); return true }
            downHandler: function () { FocusKit.moveFocusDirectionally(FocusKit.Down); return true }
            leftHandler: function () { FocusKit.moveFocusDirectionally(FocusKit.Left); return true }
            onLost: shell.reseatRequested()

            Item {
                id: header
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: TarvoSpacing.lg
                height: 40

                ManageButton {
                    id: back
                    objectName: "manageBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "arrow_back"
                    mirrorIcon: true
                    tooltip: Strings.tr("back", Strings.revision)
                    buttonStyle: ManageButton.Style.Ghost
                    onPressed: shell.goBack()
                }
                StyledText {
                    id: titleText
                    objectName: "manageTitle"
                    anchors.left: back.right
                    anchors.leftMargin: TarvoSpacing.md
                    anchors.right: trailingHost.left
                    anchors.rightMargin: TarvoSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    text: shell.title
                    textFormat: Text.PlainText
                    textStyle: TarvoType.titleLarge
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Item {
                    id: trailingHost
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: shell.trailing ? shell.trailing.width : 0
                    height: shell.trailing ? shell.trailing.height : 0
                }
            }
            StyledText {
                id: hintText
                objectName: "manageHint"
                visible: shell.hint !== ""
                anchors.top: header.bottom
                anchors.topMargin: TarvoSpacing.xs
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.lg + 40 + TarvoSpacing.md
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.lg
                text: shell.hint
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Item {
                id: bodyHost
                anchors.top: hintText.visible ? hintText.bottom : header.bottom
                anchors.topMargin: TarvoSpacing.sm
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }
    }
}
