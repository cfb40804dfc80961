import QtQuick
import TarvoTV
import TarvoTV.Guide

// The player's full guide page: a title bar "Guide" with the clock at its end over the EPG grid,
// which takes the focus. Choosing a channel in the grid closes the page (GuideGridPresenter).
Rectangle {
    id: page
    objectName: "guideGridPage"

    required property EpgGridState grid
    property bool autofocus: true

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        id: bar
        width: parent.width
        height: 64
        color: TarvoColors.bgSecondary
        PageBackButton {
            id: back
            anchors.left: parent.left
            anchors.leftMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
        }
        StyledText {
            anchors.left: back.right
            anchors.leftMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.titleLarge
            color: "white"
            text: Strings.tr("guide", Strings.revision)
        }
        GuideClock {
            anchors.right: parent.right
            anchors.rightMargin: 18
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    EpgGridScreen {
        id: body
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        grid: page.grid
        autofocus: page.autofocus
        focus: true
    }
}
