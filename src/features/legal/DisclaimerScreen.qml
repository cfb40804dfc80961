import QtQuick
import TarvoTV

// The legal notice: a player that supplies no channels or content. With `acknowledgeable` it is
// the first-run notice (no title bar, one "I understand" button that emits acknowledged());
// without, it is Settings' "about" page under a title bar whose back button closes the page.
FocusScope {
    id: screen
    objectName: "disclaimerScreen"

    property bool acknowledgeable: false
    signal acknowledged()

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    Item {
        id: titleBar
        visible: !screen.acknowledgeable
        width: parent.width
        height: visible ? 64 : 0

        TarvoFocusable {
            id: backButton
            objectName: "disclaimerBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            borderRadius: TarvoRadii.pill
            focus: !screen.acknowledgeable
            onSelect: {
                const nav = RootNavigator.navigator
                if (nav) nav.pop()
            }
            TarvoIcon { anchors.centerIn: parent; name: "arrow_back"; size: 24; color: "white" }
        }
        StyledText {
            anchors.left: backButton.right
            anchors.leftMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.displaySmall
            text: Strings.tr("about_tarvotv", Strings.revision)
        }
    }

    Flickable {
        id: scroller
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true

        Column {
            id: column
            width: Math.min(scroller.width - 48, 640)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - implicitHeight) / 2)

            TarvoIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "live_tv"
                size: 56
                color: TarvoColors.accent
            }
            Item { width: 1; height: 16 }
            StyledText {
                objectName: "disclaimerTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: TarvoType.displaySmall
                color: "white"
                text: Strings.tr("disclaimer_title", Strings.revision)
            }
            Item { width: 1; height: 16 }
            StyledText {
                objectName: "disclaimerBody"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodyLarge
                color: TarvoColors.textSecondary
                text: Strings.tr("disclaimer_body", Strings.revision)
            }
            Item { width: 1; height: 32; visible: screen.acknowledgeable }
            TarvoFocusable {
                id: understand
                objectName: "disclaimerAcknowledge"
                visible: screen.acknowledgeable
                anchors.horizontalCenter: parent.horizontalCenter
                width: label.implicitWidth + 64
                height: label.implicitHeight + 32
                borderRadius: TarvoRadii.card
                focus: screen.acknowledgeable
                autofocus: screen.acknowledgeable
                onSelect: screen.acknowledged()

                Rectangle {
                    anchors.fill: parent
                    radius: TarvoRadii.card
                    color: TarvoColors.accent
                    StyledText {
                        id: label
                        anchors.centerIn: parent
                        textStyle: TarvoType.titleLarge
                        color: TarvoColors.onAccent
                        text: Strings.tr("i_understand", Strings.revision)
                    }
                }
            }
        }
    }
}
