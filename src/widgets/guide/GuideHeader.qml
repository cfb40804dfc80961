pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV

// The guide's title, clock and date tabs: one row when wide, the tabs in a strip under it when narrow.
Column {
    id: header
    property bool narrow: false
    property bool touch: false
    property string clockText: ""
    property var tabs: []
    property int day: 0
    property bool datesFocused: false
    signal dayTapped(int index)
    signal closeTapped()

    spacing: 8

    Row {
        id: titleRow
        width: parent.width
        height: 52
        spacing: 16
        Rectangle {
            id: backButton
            objectName: "guideBack"
            visible: header.touch
            width: 40; height: 40; radius: 20
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(1, 1, 1, 0.15)
            // Right to left the arrow points right, where the reading started.
            TarvoIcon {
                anchors.centerIn: parent; name: "arrow_back"; size: 22; color: "white"
                mirrorsRightToLeft: true
            }
            TapHandler { onTapped: header.closeTapped() }
        }
        StyledText {
            id: guideTitle
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.titleLarge
            color: "white"
            font.weight: Font.Bold
            text: Strings.tr("epg_guide", Strings.revision)
        }
        StyledText {
            id: guideClock
            objectName: "guideClock"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: TarvoType.titleMedium
            color: Qt.rgba(1, 1, 1, 0.7)
            text: header.clockText
        }
        Row {
            id: wideTabs
            visible: !header.narrow
            anchors.verticalCenter: parent.verticalCenter
            // What the items before it leave (not `x`: right to left, x follows the width).
            width: titleRow.width - (backButton.visible ? backButton.width + titleRow.spacing : 0)
                   - guideTitle.implicitWidth - guideClock.implicitWidth - 2 * titleRow.spacing
            spacing: 6
            Repeater {
                model: header.narrow ? 0 : header.tabs.length
                GuideDateTab {
                    id: dateTab
                    required property int index
                    width: (wideTabs.width - 6 * 6) / 7
                    first: header.tabs[dateTab.index].first
                    second: header.tabs[dateTab.index].second
                    selected: dateTab.index === header.day
                    ringed: dateTab.selected && header.datesFocused
                    datesFocused: header.datesFocused
                    onTapped: if (header.touch) header.dayTapped(dateTab.index)
                }
            }
        }
    }
    Flickable {
        visible: header.narrow
        width: parent.width
        height: header.narrow ? 46 : 0
        contentWidth: strip.width
        clip: true
        Row {
            id: strip
            spacing: 6
            Repeater {
                model: header.narrow ? header.tabs.length : 0
                GuideDateTab {
                    id: stripTab
                    required property int index
                    width: 84
                    height: 46
                    first: header.tabs[stripTab.index].first
                    second: header.tabs[stripTab.index].second
                    selected: stripTab.index === header.day
                    ringed: stripTab.selected && header.datesFocused
                    datesFocused: header.datesFocused
                    onTapped: if (header.touch) header.dayTapped(stripTab.index)
                }
            }
        }
    }
}
