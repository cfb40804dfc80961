pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Audio

// Internet radio: the genre strip, the search field, the letter strip and the stations as tiles.
// As the Radio tab it has no bar of its own; as a page it has a back button and the title.
// Behaviour lives in RadioScreenState; this file lays it out.
FocusScope {
    id: page
    objectName: "radioScreen"

    required property RadioScreenState radio
    property bool asTab: false
    property string activity: ""

    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary; visible: !page.asTab }
    ActivityScope { label: page.activity }

    function seatGenre() {
        const chip = genres.itemAtIndex(page.radio.genreIndex)
        if (chip) chip.forceActiveFocus()
    }
    // A page takes the focus; the tab leaves it on the bar until Down comes into the page, which
    // then lands on the chosen genre, whatever stands nearest below the bar.
    Timer { interval: 0; running: !page.asTab; onTriggered: page.seatGenre() }
    onActiveFocusChanged: {
        // Only a move onto one of its controls counts: the tab's slot taking the focus for a moment
        // while the tab opens leaves it where the bar has it.
        const onControl = genres.activeFocus || search.activeFocus || letters.activeFocus || grid.activeFocus
        if (activeFocus && page.asTab && onControl) Later.call(() => { if (page.activeFocus) page.seatGenre() })
    }

    DpadRescue {
        anchors.fill: parent
        focus: true
        onLost: page.seatGenre()

        Row {
            id: bar
            visible: !page.asTab
            height: page.asTab ? 0 : 58
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.topMargin: page.asTab ? 0 : 16
            spacing: 12
            DetailBackButton { objectName: "radioBack"; visible: !page.asTab }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("radio", Strings.revision)
                textStyle: TarvoType.displaySmall
                color: "white"
            }
        }

        ListView {
            id: genres
            objectName: "radioGenres"
            anchors.top: bar.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 48
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: page.radio.genres
            delegate: AudioChip {
                id: genre
                required property int index
                required property string label
                required property bool selected
                caption: label
                chosen: selected
                objectName: "radioGenre_" + index
                onSelect: page.radio.selectGenre(index)
                Keys.onDownPressed: (event) => { search.forceActiveFocus(); event.accepted = true }
            }
        }

        Rectangle {
            id: searchBox
            anchors.top: genres.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.leftMargin: 16
            width: Math.min(parent.width - 32, 520)
            height: 44
            radius: TarvoRadii.card
            color: TarvoColors.bgSecondary
            border.width: search.activeFocus ? 2 : 0
            border.color: TarvoColors.focus
            TarvoIcon {
                id: lens
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 22
                color: TarvoColors.textSecondary
            }
            TextInput {
                id: search
                objectName: "radioSearch"
                anchors.left: lens.right
                anchors.leftMargin: 8
                anchors.right: clear.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                font: TarvoType.bodyLarge.font
                clip: true
                text: page.radio.searchText
                onTextEdited: page.radio.searchText = text
                Keys.onUpPressed: (event) => { page.seatGenre(); event.accepted = true }
                Keys.onDownPressed: (event) => {
                    const chip = letters.itemAtIndex(0)
                    if (chip) chip.forceActiveFocus()
                    event.accepted = true
                }
                StyledText {
                    visible: search.text === ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: Strings.tr("search", Strings.revision) + " " + Strings.tr("radio", Strings.revision)
                    textStyle: TarvoType.bodyLarge
                    color: TarvoColors.textTertiary
                }
            }
            TarvoFocusable {
                id: clear
                objectName: "radioSearchClear"
                visible: search.text !== ""
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 32 : 0
                height: 32
                borderRadius: 16
                Accessible.role: Accessible.Button
                Accessible.name: Strings.tr("clear", Strings.revision)
                onSelect: { page.radio.searchText = ""; search.forceActiveFocus() }
                TarvoIcon { anchors.centerIn: parent; name: "close"; size: 20; color: TarvoColors.textSecondary }
            }
        }

        ListView {
            id: letters
            objectName: "radioLetters"
            anchors.top: searchBox.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 40
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            model: page.radio.letters
            delegate: AudioChip {
                required property int index
                required property string label
                required property bool selected
                caption: label
                chosen: selected
                objectName: "radioLetter_" + index
                implicitHeight: 34
                onSelect: page.radio.selectLetter(index)
                Keys.onUpPressed: (event) => { page.seatGenre(); event.accepted = true }
            }
        }

        Item {
            id: area
            anchors.top: letters.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            AudioSpinner {
                anchors.centerIn: parent
                visible: page.radio.status === "loading"
            }
            AudioMessage {
                objectName: "radioMessage"
                anchors.centerIn: parent
                visible: page.radio.status === "error" || page.radio.status === "empty" || page.radio.status === "filtered"
                message: page.radio.status === "error" ? Strings.tr("radio_unreachable", Strings.revision)
                                                       : Strings.tr("no_stations", Strings.revision)
                retry: page.radio.status !== "filtered"
                // As a tab it does not take the focus from the bar.
                takesFocus: !page.asTab || page.activeFocus
                onRetried: page.radio.retry()
            }

            GridView {
                id: grid
                objectName: "radioStations"
                visible: page.radio.status === "ready"
                anchors.fill: parent
                anchors.margins: 16
                clip: true
                readonly property int columns: 4
                cellWidth: Math.floor(width / columns)
                cellHeight: (cellWidth - 12) / 3.2 + 12
                model: page.radio.stations
                delegate: Item {
                    id: cell
                    required property int index
                    required property string title
                    required property string line
                    required property string image
                    width: grid.cellWidth
                    height: grid.cellHeight
                    TarvoFocusable {
                        id: tile
                        objectName: "radioStation_" + cell.index
                        width: cell.width - 12
                        height: cell.height - 12
                        borderRadius: 8
                        Accessible.role: Accessible.Button
                        Accessible.name: cell.title
                        onSelect: page.radio.play(cell.index)
                        Rectangle {
                            implicitWidth: tile.width
                            implicitHeight: tile.height
                            radius: 8
                            color: TarvoColors.bgSecondary
                            Row {
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 12
                                Rectangle {
                                    width: 48
                                    height: 48
                                    radius: 4
                                    clip: true
                                    color: TarvoColors.bgTertiary
                                    Artwork {
                                        anchors.fill: parent
                                        url: cell.image
                                        icon: "radio"
                                        decodeWidth: 160
                                    }
                                }
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 60
                                    StyledText {
                                        width: parent.width
                                        text: cell.title
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        textStyle: TarvoType.bodyLarge
                                        color: "white"
                                    }
                                    StyledText {
                                        width: parent.width
                                        visible: cell.line !== ""
                                        text: cell.line
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        textStyle: TarvoType.bodySmall
                                        color: TarvoColors.textTertiary
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
