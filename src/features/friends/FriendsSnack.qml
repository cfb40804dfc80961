import QtQuick
import TarvoTV
import TarvoTV.Friends

// The snack bar of a friends page: white text on the tertiary background while its toast holds
// a text.
Rectangle {
    id: snack
    objectName: "friendsSnack"
    required property FriendsToast toast

    visible: snack.toast.text !== ""
    z: 100
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: TarvoSpacing.lg
    width: Math.min((parent ? parent.width : 0) - 2 * TarvoSpacing.md, snackText.implicitWidth + 2 * TarvoSpacing.lg)
    height: 44
    radius: TarvoRadii.card
    color: TarvoColors.bgTertiary
    StyledText {
        id: snackText
        objectName: "friendsSnackText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * TarvoSpacing.md)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: snack.toast.text
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
        color: "white"
    }
}
