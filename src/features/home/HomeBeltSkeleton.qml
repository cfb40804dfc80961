pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// A belt still loading: its title over five grey boxes.
Item {
    id: skeleton

    property string title: ""
    property real itemHeight: 300
    property real cardWidth: 162

    objectName: "homeBeltSkeleton"
    implicitHeight: column.implicitHeight + 20

    Column {
        id: column
        topPadding: 16
        spacing: 6
        StyledText {
            x: 16
            text: skeleton.title
            textStyle: TarvoType.displaySmall
        }
        Row {
            x: 16
            spacing: 12
            Repeater {
                model: 5
                Rectangle {
                    width: skeleton.cardWidth
                    height: skeleton.itemHeight
                    radius: 8
                    color: TarvoColors.bgSecondary
                }
            }
        }
    }
}
