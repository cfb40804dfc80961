pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Groups

// The groups of one kind: the new-group button (focused first), then one tile per group with its
// open (the members page), rename and delete controls, or the empty state while there is none.
FocusScope {
    id: screen
    objectName: "mediaGroupsManageScreen"

    required property MediaGroupsManageState manage

    // After a change the focus goes back to the row the page names, else the new-group button.
    function reseat() {
        const row = screen.manage.focusRow
        const item = row >= 0 ? rows.itemAt(row) as ManagedGroupRowView : null
        if (item) item.seat(screen.manage.focusButton)
        else newButton.forceActiveFocus()
    }

    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    Connections {
        target: screen.manage
        function onActionDone() { Later.call(screen.reseat) }
    }

    // A select key held from the page that opened this one does not fire here.
    HeldOkGuard {
        anchors.fill: parent

        DpadRescue {
            anchors.fill: parent
            focus: true

            Flickable {
                id: page
                anchors.fill: parent
                contentHeight: body.height + 2 * TarvoSpacing.xl
                boundsBehavior: Flickable.StopAtBounds
                // A scroll asked for before the page had its height (the new-group button takes the
                // focus as the page is made) would be kept once the page grows: every scroll stays
                // within what the content needs, and a page that grows gives back what it no longer needs.
                onHeightChanged: page.returnToBounds()
                onContentHeightChanged: page.returnToBounds()
                function reveal(item) {
                    if (page.height <= 0) return
                    const y = item.mapToItem(body, 0, 0).y + TarvoSpacing.xl
                    const most = Math.max(0, page.contentHeight - page.height)
                    if (y < page.contentY) page.contentY = Math.max(0, y - TarvoSpacing.lg)
                    else if (y + item.height > page.contentY + page.height)
                        page.contentY = Math.min(most, y + item.height - page.height + TarvoSpacing.lg)
                }

                Column {
                    id: body
                    anchors.left: parent.left
                    anchors.leftMargin: TarvoSpacing.xl
                    y: TarvoSpacing.xl
                    width: Math.min(page.width - 2 * TarvoSpacing.xl, 960)
                    spacing: TarvoSpacing.lg

                    Row {
                        anchors.left: parent.left
                        spacing: TarvoSpacing.md
                        PageBackButton { objectName: "groupsManageBack" }
                        StyledText {
                            objectName: "groupsManageTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            text: Strings.tr(screen.manage.titleKey, Strings.revision)
                            textStyle: TarvoType.displaySmall
                        }
                    }
                    StyledText {
                        width: body.width
                        text: Strings.tr(screen.manage.howKey, Strings.revision)
                        textStyle: TarvoType.bodyMedium
                        color: TarvoColors.textSecondary
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.WordWrap
                    }
                    GroupActionButton {
                        id: newButton
                        objectName: "groupsManageNew"
                        anchors.left: parent.left
                        focus: true
                        icon: "add"
                        label: Strings.tr(screen.manage.newKey, Strings.revision)
                        onSelect: screen.manage.newGroup()
                        onActiveFocusChanged: if (activeFocus) page.reveal(this)
                    }
                    EmptyState {
                        objectName: "groupsManageEmpty"
                        visible: screen.manage.loaded && rows.count === 0
                        width: body.width
                        icon: "star_outline"
                        title: Strings.tr("no_groups_yet", Strings.revision)
                        message: Strings.tr("groups_hint", Strings.revision)
                    }
                    Repeater {
                        id: rows
                        model: screen.manage.groups
                        ManagedGroupRowView {
                            required property int index
                            required property string name
                            required property string countText
                            objectName: "groupsManageRow" + index
                            width: body.width
                            label: name
                            countLabel: countText
                            onOpenRequested: screen.manage.open(index)
                            onRenameRequested: screen.manage.rename(index)
                            onDeleteRequested: screen.manage.remove(index)
                            onRevealRequested: (item) => page.reveal(item)
                        }
                    }
                }
            }
        }
    }
    Component.onCompleted: newButton.forceActiveFocus()
}
