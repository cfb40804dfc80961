pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Home

// The continue-watching edit page: a tick box per entry and one remove button. Everything it
// shows is ContinueManageState's; Back closes it through the navigator.
Rectangle {
    id: page
    objectName: "continueManageScreen"

    required property ContinueManageState manage

    color: TarvoColors.bgPrimary
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Connections {
        target: page.manage
        function onSnack(text) { snack.show(text) }
    }
    // The first row takes the focus once it exists; the back arrow while there is none.
    function takeFocus() {
        const first = rows.itemAtIndex(0)
        if (first) FocusKit.moveFocus(first)
        else back.forceActiveFocus()
    }
    Timer { interval: 0; running: true; onTriggered: page.takeFocus() }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.takeFocus()

        Row {
            id: bar
            x: 16
            y: 16
            spacing: 12
            DetailBackButton { id: back }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("continue_manage", Strings.revision)
                textStyle: TarvoType.titleLarge
                color: "white"
            }
        }

        Item {
            objectName: "continueManageSpinner"
            visible: page.manage.loading
            anchors.centerIn: parent
            width: 48
            height: 48
            Rectangle {
                anchors.fill: parent
                radius: 24
                color: "transparent"
                border.width: 4
                border.color: TarvoColors.accent
                RotationAnimation on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite }
            }
        }
        StyledText {
            objectName: "continueManageEmpty"
            visible: page.manage.empty
            anchors.centerIn: parent
            text: Strings.tr("continue_manage_empty", Strings.revision)
            textStyle: TarvoType.bodyLarge
            color: TarvoColors.textSecondary
        }

        Column {
            visible: !page.manage.loading && !page.manage.empty
            x: 16
            anchors.top: bar.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: parent.width - 32
            spacing: 12
            StyledText {
                width: parent.width
                text: Strings.tr("continue_manage_hint", Strings.revision)
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
            }
            ListView {
                id: rows
                // Page Up and Page Down move a screenful of rows.
                Keys.onPressed: (event) => { event.accepted = FocusKit.pageList(rows, event.key) }
                objectName: "continueManageRows"
                width: parent.width
                height: parent.height - y - removeButton.height - 12
                clip: true
                spacing: 6
                keyNavigationEnabled: false
                currentIndex: -1
                model: page.manage.rows
                delegate: ContinueManageRow {
                    width: rows.width
                    onToggled: (index) => page.manage.toggle(index)
                }
            }
            TarvoFocusable {
                id: removeButton
                objectName: "continueManageRemove"
                width: parent.width
                height: 52
                borderRadius: TarvoRadii.card
                onSelect: page.manage.removeSelected()
                Rectangle {
                    anchors.fill: parent
                    radius: TarvoRadii.card
                    color: page.manage.tickedCount > 0 ? TarvoColors.error : TarvoColors.bgSecondary
                    StyledText {
                        anchors.centerIn: parent
                        text: page.manage.buttonLabel
                        textStyle: TarvoType.titleMedium
                        color: "white"
                    }
                }
            }
        }
    }

    HomeSnack { id: snack }
}
