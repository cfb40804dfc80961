pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Groups

// The members of one group, numbered, each with a remove mark; the first row takes the focus.
// Selecting a row asks before the member leaves the group.
FocusScope {
    id: screen
    objectName: "groupMembersScreen"

    required property GroupMembersState members

    function seat() {
        // The list lays out model changes lazily; the row asked for has to exist now.
        list.forceLayout()
        if (list.count > 0) FocusKit.moveFocus(list.itemAtIndex(Math.min(list.currentIndex < 0 ? 0 : list.currentIndex, list.count - 1)))
        else back.forceActiveFocus()
    }

    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    // Members already known when the page is made: no change of `loaded` is coming.
    Component.onCompleted: if (screen.members.loaded) Later.call(screen.seat)
    Connections {
        target: screen.members
        function onLoadedChanged() { Later.call(screen.seat) }
        function onActionDone() { Later.call(screen.seat) }
    }

    // A select key held from the page that opened this one does not fire here.
    HeldOkGuard {
        anchors.fill: parent

        DpadRescue {
            anchors.fill: parent
            focus: true
            onLost: screen.seat()

            Row {
                id: bar
                // Full width so that right to left the bar starts at the right edge.
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: TarvoSpacing.lg
                y: TarvoSpacing.lg
                spacing: TarvoSpacing.md
                PageBackButton { id: back; objectName: "groupMembersBack" }
                StyledText {
                    objectName: "groupMembersTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.members.groupName
                    textFormat: Text.PlainText
                    textStyle: TarvoType.displaySmall
                }
            }
            ManageSpinner {
                anchors.centerIn: parent
                visible: !screen.members.loaded
            }
            StyledText {
                objectName: "groupMembersEmpty"
                visible: screen.members.loaded && screen.members.count === 0
                anchors.centerIn: parent
                width: parent.width - 64
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Strings.tr("group_empty", Strings.revision)
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
            }
            ListView {
                id: list
                objectName: "groupMembersList"
                anchors.top: bar.bottom
                anchors.topMargin: TarvoSpacing.sm
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: TarvoSpacing.lg
                anchors.rightMargin: TarvoSpacing.lg
                topMargin: TarvoSpacing.sm
                bottomMargin: TarvoSpacing.sm
                spacing: TarvoSpacing.sm
                clip: true
                currentIndex: -1
                boundsBehavior: Flickable.StopAtBounds
                model: screen.members.members
                delegate: TarvoFocusable {
                    id: member
                    required property int index
                    required property int number
                    required property string title
                    objectName: "groupMember" + index
                    width: list.width
                    borderRadius: TarvoRadii.card
                    onSelect: screen.members.remove(member.index)
                    Rectangle {
                        width: member.width
                        implicitHeight: 48
                        radius: TarvoRadii.card
                        color: TarvoColors.bgTertiary
                        StyledText {
                            id: place
                            anchors.left: parent.left
                            anchors.leftMargin: TarvoSpacing.md
                            anchors.verticalCenter: parent.verticalCenter
                            width: 32
                            text: member.number
                            textStyle: TarvoType.bodyMedium
                            color: TarvoColors.textTertiary
                            horizontalAlignment: Text.AlignLeft
                        }
                        StyledText {
                            anchors.left: place.right
                            anchors.right: mark.left
                            anchors.rightMargin: TarvoSpacing.sm
                            anchors.verticalCenter: parent.verticalCenter
                            text: member.title
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodyLarge
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                        TarvoIcon {
                            id: mark
                            anchors.right: parent.right
                            anchors.rightMargin: TarvoSpacing.md
                            anchors.verticalCenter: parent.verticalCenter
                            name: "remove_circle_outline"
                            size: 22
                            color: TarvoColors.error
                        }
                    }
                }
            }
        }
    }
}
