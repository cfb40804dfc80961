import QtQuick
import TarvoTV

// A focusable chip of a section bar (movies, series, favourites, sports).
TarvoFocusable {
    id: chip

    property string title: ""
    property bool selected: false
    property int count: 0
    // A glyph of the icon font, or an image address; empty for none.
    property string icon: ""
    property color iconColor: "transparent"
    property bool dense: false

    readonly property color contentColor: selected ? TarvoColors.onAccent : TarvoColors.textSecondary
    readonly property string badgeText: count >= 10 ? "9+" : String(count)

    borderRadius: TarvoRadii.card
    glow: false
    implicitHeight: 44

    Rectangle {
        objectName: "chipBackground"
        implicitWidth: row.implicitWidth + 2 * (chip.dense ? 8 : 16)
        implicitHeight: chip.implicitHeight
        width: parent.width
        height: parent.height
        radius: TarvoRadii.card
        color: chip.selected ? TarvoColors.accent : TarvoColors.bgSecondary
        border.width: 1
        border.color: chip.selected ? TarvoColors.accent : TarvoColors.bgTertiary

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 0

            Item {
                visible: chip.icon.length > 0
                width: 20 + (chip.title.length > 0 ? 8 : 0)
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    visible: chip.icon.indexOf(":") > 0
                    source: visible ? chip.icon : ""
                    width: 20; height: 20
                    sourceSize.width: 20; sourceSize.height: 20
                }
                Text {
                    textFormat: Text.PlainText
                    visible: chip.icon.indexOf(":") <= 0
                    text: visible ? chip.icon : ""
                    font.family: "Material Icons"
                    font.pixelSize: 20
                    color: chip.iconColor.a > 0 ? chip.iconColor : chip.contentColor
                }
            }

            StyledText {
                objectName: "chipTitle"
                visible: chip.title.length > 0
                anchors.verticalCenter: parent.verticalCenter
                textStyle: TarvoType.titleMedium
                text: chip.title
                color: chip.contentColor
                maximumLineCount: 1
                elide: Text.ElideNone
                // A dense chip shrinks its text to fit, never grows it.
                fontSizeMode: chip.dense ? Text.HorizontalFit : Text.FixedSize
                minimumPixelSize: 8
                verticalAlignment: Text.AlignVCenter
                height: lineHeight
                width: chip.dense && chip.width > 0
                       ? Math.min(implicitWidth, Math.max(0, chip.width - 16 - (chip.count > 0 ? 32 : 0)))
                       : implicitWidth
            }

            Item {
                visible: chip.count > 0
                width: visible ? 8 + badge.width : 0
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    id: badge
                    objectName: "chipBadge"
                    x: 8
                    height: 24
                    width: chip.count >= 10 ? badgeLabel.implicitWidth + 14 : 24
                    radius: 12
                    color: chip.selected ? TarvoColors.onAccent : TarvoColors.accent
                    Text {
                        textFormat: Text.PlainText
                        id: badgeLabel
                        objectName: "chipBadgeText"
                        anchors.centerIn: parent
                        font.family: TarvoType.labelSmall.font.family
                        font.pixelSize: TarvoType.labelSmall.font.pixelSize
                        font.weight: Font.Bold
                        text: chip.badgeText
                        color: chip.selected ? TarvoColors.accent : TarvoColors.onAccent
                    }
                }
            }
        }
    }
}
