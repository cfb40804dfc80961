pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// A title's facts (year, running time, rating…) on one line joined by bullets, and on the narrow
// layout its genres as chips under them. Blank facts are dropped; nothing shows without any.
Column {
    id: metadata

    property var facts: []
    property var genres: []
    property bool wide: DetailKit.isWide(Window.width)

    readonly property var shownFacts: facts.map(f => String(f).trim()).filter(f => f.length > 0)

    spacing: 8

    StyledText {
        objectName: "detailFacts"
        width: metadata.width
        visible: metadata.shownFacts.length > 0
        text: metadata.shownFacts.join("  •  ")
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        textStyle: TarvoType.bodyMedium
        color: TarvoColors.textSecondary
        maximumLineCount: metadata.wide ? 1 : 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }

    Flow {
        objectName: "detailGenres"
        width: metadata.width
        spacing: 6
        visible: !metadata.wide && metadata.genres.length > 0
        Repeater {
            model: metadata.wide ? [] : metadata.genres
            Rectangle {
                required property string modelData
                height: 26
                width: chip.implicitWidth + 20
                radius: 13
                color: Qt.rgba(1, 1, 1, 0.12)
                StyledText {
                    id: chip
                    anchors.centerIn: parent
                    text: parent.modelData
                    textFormat: Text.PlainText
                    textStyle: TarvoType.bodySmall
                    color: "white"
                }
            }
        }
    }
}
