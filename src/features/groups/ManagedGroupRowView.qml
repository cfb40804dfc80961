import QtQuick
import TarvoTV

// One group on the groups page: a star, the open control (the name, the member count and a
// chevron), then the rename and delete controls. The tile itself never takes the focus; `seat`
// gives it to one of its controls.
Rectangle {
    id: row

    property string label: ""
    property string countLabel: ""

    signal openRequested()
    signal renameRequested()
    signal deleteRequested()
    signal revealRequested(Item item)

    function seat(which: string) {
        if (which === "delete") deleteButton.forceActiveFocus()
        else if (which === "open") openButton.forceActiveFocus()
        else renameButton.forceActiveFocus()
    }

    implicitHeight: openButton.height + 2 * TarvoSpacing.xs
    radius: TarvoRadii.card
    color: TarvoColors.bgTertiary

    TarvoIcon {
        id: star
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        name: "star"
        size: 20
        color: TarvoColors.accent
    }
    TarvoFocusable {
        id: openButton
        objectName: "groupOpen"
        anchors.left: star.right
        anchors.leftMargin: TarvoSpacing.md
        anchors.right: renameButton.left
        anchors.verticalCenter: parent.verticalCenter
        height: texts.implicitHeight + 2 * TarvoSpacing.sm
        borderRadius: TarvoRadii.card
        onSelect: row.openRequested()
        onActiveFocusChanged: if (activeFocus) row.revealRequested(row)
        Item {
            anchors.fill: parent
            Column {
                id: texts
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.sm
                anchors.right: chevron.left
                anchors.verticalCenter: parent.verticalCenter
                StyledText {
                    width: parent.width
                    text: row.label
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    textStyle: TarvoType.titleMedium
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                StyledText {
                    objectName: "groupCount"
                    width: parent.width
                    text: row.countLabel
                    horizontalAlignment: Text.AlignLeft
                    textStyle: TarvoType.bodyMedium
                    color: TarvoColors.textTertiary
                }
            }
            TarvoIcon {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 20
                color: TarvoColors.textTertiary
                mirrorsRightToLeft: true
            }
        }
    }
    TarvoFocusable {
        id: renameButton
        objectName: "groupRename"
        anchors.right: deleteButton.left
        anchors.verticalCenter: parent.verticalCenter
        borderRadius: TarvoRadii.chip
        Accessible.name: Strings.tr("rename", Strings.revision)
        onSelect: row.renameRequested()
        onActiveFocusChanged: if (activeFocus) row.revealRequested(row)
        Item {
            implicitWidth: 36
            implicitHeight: 36
            TarvoIcon { anchors.centerIn: parent; name: "edit"; size: 20 }
        }
    }
    TarvoFocusable {
        id: deleteButton
        objectName: "groupDelete"
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        borderRadius: TarvoRadii.chip
        Accessible.name: Strings.tr("delete", Strings.revision)
        onSelect: row.deleteRequested()
        onActiveFocusChanged: if (activeFocus) row.revealRequested(row)
        Item {
            implicitWidth: 36
            implicitHeight: 36
            TarvoIcon { anchors.centerIn: parent; name: "delete_outline"; size: 20; color: TarvoColors.error }
        }
    }
}
