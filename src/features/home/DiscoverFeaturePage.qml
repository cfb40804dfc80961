import QtQuick
import TarvoTV

// The page a discover card opens: the feature under its card's title and activity. A feature
// that is not built yet says so here rather than leaving its card without an answer.
Rectangle {
    id: page
    objectName: "discoverFeaturePage"

    property string cardId: ""
    property string title: ""
    property string icon: ""
    property string activity: ""

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    ActivityScope { label: page.activity }
    Timer { interval: 0; running: true; onTriggered: back.forceActiveFocus() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: back.forceActiveFocus()

        Row {
            id: bar
            // Anchors, unlike x, follow the reading direction: right to left the bar starts at the right.
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: 16
            spacing: 12
            DetailBackButton { id: back }
            StyledText {
                objectName: "discoverFeatureTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: page.title
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }

        EmptyState {
            objectName: "discoverFeatureNotice"
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            icon: page.icon
            title: page.title
            message: Strings.tr("section_not_available_yet", Strings.revision)
        }
    }
}
