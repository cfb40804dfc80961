import QtQuick
import TarvoTV

// One copy in the versions sheet: its poster thumbnail, the badge (filled with the accent for
// a high-resolution copy), the displayed name and what sets it apart, and a chevron.
TarvoFocusable {
    id: row

    required property int index
    required property string rowKey
    required property string title
    required property string badge
    required property bool accent
    required property string description
    required property string art
    property bool takesFirstFocus: false

    signal chosen()

    objectName: "versionRow_" + rowKey
    implicitHeight: 69 + TarvoSpacing.sm * 2
    borderRadius: TarvoRadii.card
    onSelect: row.chosen()
    Component.onCompleted: if (row.takesFirstFocus) row.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        radius: TarvoRadii.card
        color: row.focused || row.hovered ? TarvoColors.bgTertiary : "transparent"
    }
    Artwork {
        id: thumb
        objectName: "versionThumb"
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        width: 46
        height: 69
        url: row.art
        icon: "movie"
        decodeWidth: 140
    }
    Rectangle {
        id: badgeBox
        objectName: "versionBadge"
        anchors.left: thumb.right
        anchors.leftMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(48, badgeText.implicitWidth + TarvoSpacing.sm * 2)
        height: 28
        radius: TarvoRadii.chip
        color: row.accent ? TarvoColors.accent : TarvoColors.bgPrimary
        StyledText {
            id: badgeText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: row.badge
            textStyle: TarvoType.bodySmall
            font.weight: Font.DemiBold
            color: "white"
        }
    }
    Column {
        anchors.left: badgeBox.right
        anchors.leftMargin: TarvoSpacing.md
        anchors.right: chevron.left
        anchors.rightMargin: TarvoSpacing.sm
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        StyledText {
            objectName: "versionTitle"
            width: parent.width
            // Set, so that a mirrored layout puts Latin names on the reading side too.
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.title
            textStyle: TarvoType.bodyLarge
            color: "white"
        }
        StyledText {
            objectName: "versionDescription"
            visible: row.description !== ""
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.description
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
        }
    }
    TarvoIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        name: Strings.isRightToLeft ? "chevron_left" : "chevron_right"
        size: 24
        color: TarvoColors.textSecondary
    }
}
