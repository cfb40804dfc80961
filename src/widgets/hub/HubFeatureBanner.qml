import QtQuick
import TarvoTV

// The wide picture banner at the top of a free feature's page: its picture, or a gradient in
// its tint with a large icon, a shade on the left and the title over the subtitle. It is a focus
// stop without an action, so moving up from the page's first row brings it into view. A plain
// item, not a focus scope: the directional search passes over scopes, so a scope never got there.
Item {
    id: banner
    objectName: "hubFeatureBanner"

    property string title: ""
    property string subtitle: ""
    property string icon: ""
    property color tint: TarvoColors.accent
    // An address of a shipped picture, or empty for the drawn fallback.
    property string image: ""

    activeFocusOnTab: true
    implicitHeight: (width - 32) / 5.6

    Rectangle {
        x: 16
        width: banner.width - 32
        height: width / 5.6
        radius: 16
        clip: true
        color: TarvoColors.bgSecondary
        border.width: banner.activeFocus ? 2 : 0
        border.color: "white"
        gradient: banner.image === "" ? fallback : null
        Gradient {
            id: fallback
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.tint(TarvoColors.bgSecondary, TarvoColors.withAlpha(banner.tint, 0.45)) }
            GradientStop { position: 1.0; color: TarvoColors.bgSecondary }
        }
        Artwork {
            anchors.fill: parent
            visible: banner.image !== ""
            url: banner.image
            icon: ""
            alignment: Qt.point(1, 0.5)
            decodeWidth: 1280
        }
        TarvoIcon {
            objectName: "hubFeatureBannerIcon"
            visible: banner.image === ""
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            name: banner.icon
            size: 72
            color: banner.tint
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: TarvoColors.withAlpha(TarvoColors.shadow, 0.7) }
                GradientStop { position: 0.6; color: TarvoColors.withAlpha(TarvoColors.shadow, 0.0) }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.leftMargin: banner.image === "" ? 120 : 24
            anchors.verticalCenter: parent.verticalCenter
            width: 380
            spacing: 6
            StyledText {
                objectName: "hubFeatureBannerTitle"
                width: parent.width
                height: 40
                text: banner.title
                textStyle: TarvoType.displaySmall
                font.bold: true
                color: "white"
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
            }
            StyledText {
                width: parent.width
                text: banner.subtitle
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
