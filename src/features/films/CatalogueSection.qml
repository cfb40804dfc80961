pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Films

// One section of the My catalogue page: a card whose row (icon, title and the summary line)
// opens and closes the list of its categories by count. The category rows take focus only so
// that the arrow keys walk down a long list; selecting one does nothing.
Rectangle {
    id: card

    required property MyCatalogueSection section

    readonly property alias headerNode: header

    implicitHeight: content.implicitHeight
    radius: 8
    color: TarvoColors.bgSecondary

    Column {
        id: content
        width: parent.width

        TarvoFocusable {
            id: header
            objectName: "catalogueSection_" + card.section.kind
            width: parent.width
            borderRadius: 8
            onSelect: card.section.toggle()

            Item {
                width: header.width
                implicitHeight: 64
                TarvoIcon {
                    id: icon
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.section.icon
                    size: 24
                    color: TarvoColors.accent
                }
                Column {
                    anchors.left: icon.right
                    anchors.leftMargin: 16
                    anchors.right: chevron.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    StyledText {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        textStyle: TarvoType.bodyLarge
                        color: "white"
                        elide: Text.ElideRight
                        text: card.section.title
                    }
                    Row {
                        spacing: 6
                        BusyIndicator {
                            objectName: "catalogueCounting"
                            visible: card.section.counting
                            running: visible
                            width: 12
                            height: 12
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        StyledText {
                            objectName: "catalogueSummary_" + card.section.kind
                            textStyle: TarvoType.bodySmall
                            color: TarvoColors.textSecondary
                            text: card.section.summary
                        }
                    }
                }
                TarvoIcon {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.section.expanded ? "expand_less" : "expand_more"
                    size: 24
                    color: TarvoColors.textSecondary
                }
            }
        }

        Column {
            objectName: "catalogueRows_" + card.section.kind
            width: parent.width
            visible: card.section.expanded && rowRepeater.count > 0
            Rectangle { width: parent.width; height: 1; color: TarvoColors.bgTertiary }
            Repeater {
                id: rowRepeater
                model: card.section.expanded ? card.section.rows : null
                TarvoFocusable {
                    id: row
                    required property int index
                    required property string name
                    required property string count
                    objectName: "catalogueRow_" + card.section.kind + "_" + index
                    width: parent.width
                    borderRadius: 6
                    // Up and Down walk the rows one by one, also into rows scrolled out of
                    // view; past the last row the screen's own search goes on.
                    Keys.onPressed: (event) => {
                        const step = event.key === Qt.Key_Down ? 1 : event.key === Qt.Key_Up ? -1 : 0
                        if (step === 0) return
                        const next = row.index + step < 0 ? header : rowRepeater.itemAt(row.index + step)
                        if (next) event.accepted = FocusKit.moveFocus(next)
                    }
                    Item {
                        width: row.width
                        implicitHeight: 40
                        StyledText {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.right: countText.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignLeft
                            textStyle: TarvoType.bodyMedium
                            color: TarvoColors.textSecondary
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: row.name
                        }
                        StyledText {
                            id: countText
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: TarvoType.bodyMedium
                            color: TarvoColors.textSecondary
                            text: row.count
                        }
                    }
                }
            }
        }
    }
}
