pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Friends

// The unseen shares of one kind: accept, favourite or dismiss each; Later closes it, and it
// closes itself once nothing is left.
FriendsDialogBox {
    id: dlg
    objectName: "newSharesPopup"

    required property NewSharesPopupState popup

    panelWidth: 900
    title: dlg.popup.heading
    onDismissed: dlg.close()

    Connections {
        target: dlg.popup
        function onEmptied() { dlg.close() }
    }

    Flickable {
        width: parent.width
        height: Math.min(list.implicitHeight, 420)
        clip: true
        contentHeight: list.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: list
            width: parent.width
            spacing: TarvoSpacing.sm
            Repeater {
                model: dlg.popup.shares
                delegate: Rectangle {
                    id: shareRow
                    required property int index
                    required property string kind
                    required property string logo
                    required property string title
                    required property string line
                    required property string age
                    required property string note
                    required property bool busy
                    width: list.width
                    height: Math.max(88, info.implicitHeight + 2 * TarvoSpacing.sm)
                    radius: TarvoRadii.card
                    color: TarvoColors.bgTertiary
                    ShareThumb {
                        id: thumb
                        anchors.left: parent.left
                        anchors.leftMargin: TarvoSpacing.sm
                        anchors.verticalCenter: parent.verticalCenter
                        kind: shareRow.kind
                        logo: shareRow.logo
                    }
                    Column {
                        id: info
                        anchors.left: thumb.right
                        anchors.leftMargin: TarvoSpacing.md
                        anchors.right: actions.left
                        anchors.rightMargin: TarvoSpacing.md
                        anchors.verticalCenter: parent.verticalCenter
                        StyledText {
                            width: parent.width
                            elide: Text.ElideRight
                            text: shareRow.title
                            textFormat: Text.PlainText
                            textStyle: TarvoType.titleMedium
                            horizontalAlignment: Text.AlignLeft
                        }
                        StyledText {
                            width: parent.width
                            elide: Text.ElideRight
                            text: shareRow.line + " · " + shareRow.age
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodySmall
                            horizontalAlignment: Text.AlignLeft
                            color: TarvoColors.textSecondary
                        }
                        StyledText {
                            visible: shareRow.note !== ""
                            width: parent.width
                            elide: Text.ElideRight
                            text: shareRow.note
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodySmall
                            horizontalAlignment: Text.AlignLeft
                            color: TarvoColors.textSecondary
                        }
                    }
                    ManageSpinner {
                        anchors.right: parent.right
                        anchors.rightMargin: TarvoSpacing.md
                        anchors.verticalCenter: parent.verticalCenter
                        visible: shareRow.busy
                        scale: 0.6
                    }
                    Row {
                        id: actions
                        anchors.right: parent.right
                        anchors.rightMargin: TarvoSpacing.sm
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: TarvoSpacing.sm
                        visible: !shareRow.busy
                        FriendsPill {
                            id: acceptButton
                            objectName: "newShareAccept" + shareRow.index
                            icon: "check"
                            primary: true
                            label: Strings.tr("accept", Strings.revision)
                            onSelect: dlg.popup.accept(shareRow.index)
                            Component.onCompleted: if (shareRow.index === 0) Later.call(() => acceptButton.forceActiveFocus())
                        }
                        FriendsPill {
                            objectName: "newShareFavourite" + shareRow.index
                            icon: "favorite_border"
                            label: Strings.tr("favourite", Strings.revision)
                            onSelect: dlg.popup.favourite(shareRow.index)
                        }
                        FriendsPill {
                            objectName: "newShareDismiss" + shareRow.index
                            icon: "close"
                            danger: true
                            label: Strings.tr("dismiss", Strings.revision)
                            onSelect: dlg.popup.dismiss(shareRow.index)
                        }
                    }
                }
            }
        }
    }
    TarvoDialogButton {
        objectName: "newSharesLater"
        anchors.right: parent.right
        label: Strings.tr("later", Strings.revision)
        onPressed: dlg.close()
    }

    FriendsSnack { parent: dlg; toast: dlg.popup.toast }
}
