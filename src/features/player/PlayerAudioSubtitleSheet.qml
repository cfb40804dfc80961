pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Player

// The audio and subtitle sheet over the player: a bottom sheet (at most 85% of the height,
// scrolling beyond that) over a barrier, with the audio tracks, a divider and the subtitle
// tracks as the tracks state lists them. A row runs its choice and closes the sheet; Back,
// Escape and a tap on the barrier close it without one. The arrows stay inside the sheet.
FocusScope {
    id: sheet
    objectName: "tracksSheet"

    required property PlayerTracksState tracks

    anchors.fill: parent
    focus: true

    // The option rows in order, for the arrows.
    function optionRows() {
        const out = []
        for (let i = 0; i < rows.count; ++i) {
            const slot = rows.itemAt(i)
            if (slot && slot.option) out.push(slot.option)
        }
        return out
    }
    function step(delta) {
        const options = optionRows()
        if (options.length === 0) return
        let at = options.findIndex(o => o.activeFocus)
        at = at < 0 ? 0 : Math.max(0, Math.min(options.length - 1, at + delta))
        options[at].forceActiveFocus()
        const p = options[at].mapToItem(content, 0, 0)
        if (p.y < flick.contentY) flick.contentY = p.y
        else if (p.y + options[at].height > flick.contentY + flick.height)
            flick.contentY = p.y + options[at].height - flick.height
    }
    function focusFirst() {
        const options = optionRows()
        const first = options.find(o => o.takesFocusFirst)
        if (first) first.forceActiveFocus()
        else if (options.length > 0) options[0].forceActiveFocus()
    }
    Component.onCompleted: Later.call(sheet.focusFirst)

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Escape:
        case Qt.Key_Back:
            sheet.tracks.dismiss()
            break
        case Qt.Key_Up:
            sheet.step(-1)
            break
        case Qt.Key_Down:
            sheet.step(1)
            break
        case Qt.Key_Left:
        case Qt.Key_Right:
            break
        default:
            return
        }
        event.accepted = true
    }

    Rectangle {
        objectName: "tracksSheetBarrier"
        anchors.fill: parent
        color: TarvoColors.scrim
        // It also takes the pointer's hover from what lies under the sheet (their tooltips go).
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onClicked: sheet.tracks.dismiss()
        }
    }

    Item {
        id: panel
        objectName: "tracksSheetPanel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: Math.min(parent.width, 640)
        height: Math.min(content.implicitHeight, sheet.height * 0.85)
        LayoutMirroring.enabled: Strings.isRightToLeft
        LayoutMirroring.childrenInherit: true
        // Taps on the sheet stay on it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
        // Rounded at the top only: the lower half of the rounded box is squared off.
        Rectangle { anchors.fill: parent; radius: TarvoRadii.popup; color: TarvoColors.bgSecondary }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            color: TarvoColors.bgSecondary
        }

        Flickable {
            id: flick
            objectName: "tracksSheetList"
            anchors.fill: parent
            clip: true
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                width: flick.width
                topPadding: 8
                bottomPadding: 16

                Repeater {
                    id: rows
                    model: sheet.tracks.rows
                    delegate: Item {
                        id: slot
                        required property var modelData
                        readonly property string type: slot.modelData.type
                        readonly property bool header: slot.type === "header"
                        readonly property bool textual: slot.header || slot.type === "info"
                        // The option row, for the arrows and the first focus.
                        readonly property Item option: slot.type === "option" ? optionRow : null
                        width: content.width
                        height: slot.type === "option" ? optionRow.implicitHeight
                                : slot.type === "divider" ? 1 : text.implicitHeight + (slot.header ? 16 + 8 : 24)

                        PlayerOptionRow {
                            id: optionRow
                            readonly property bool takesFocusFirst: slot.modelData.focusFirst === true
                            visible: slot.type === "option"
                            enabled: visible
                            width: slot.width
                            rowKey: slot.modelData.key ?? ""
                            icon: slot.modelData.icon ?? ""
                            label: slot.modelData.label ?? ""
                            selected: slot.modelData.selected === true
                            onChosen: key => sheet.tracks.choose(key)
                        }
                        Rectangle {
                            visible: slot.type === "divider"
                            width: slot.width
                            height: 1
                            color: TarvoColors.bgTertiary
                        }
                        StyledText {
                            id: text
                            visible: slot.textual
                            objectName: slot.header ? "tracksSheetHeader" : "tracksSheetInfo"
                            x: 16
                            y: slot.header ? 16 : 12
                            width: slot.width - 32
                            textStyle: slot.header ? TarvoType.titleMedium : TarvoType.bodyMedium
                            color: slot.header ? TarvoType.titleMedium.color : TarvoColors.textTertiary
                            horizontalAlignment: Text.AlignLeft
                            text: slot.textual ? slot.modelData.label : ""
                        }
                    }
                }
            }
        }
    }
}
