import QtQuick
import TarvoTV
import TarvoTV.Sports

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// One belt of archive clips (a SportBeltRow): the first row of a category carries its header
// with the count and, for a big category, "View all" in the header and at the row's end.
Belt {
    id: belt

    required property SportsHubState hub
    required property string beltId
    required property string heading
    required property string category
    required property bool viewAll
    required property QtObject clips

    objectName: "sportsBelt_" + beltId
    title: heading !== "" ? heading : null
    model: clips
    itemHeight: 156.5
    itemGap: 12
    viewAllAction: viewAll ? (() => belt.hub.openCategory(belt.category)) : null
    viewAllLabel: Strings.tr("view_all", Strings.revision)
    action: viewAll ? viewAllPill : null

    Component {
        id: viewAllPill
        TarvoFocusable {
            objectName: "sportsViewAll_" + belt.category
            width: pillText.implicitWidth + 24
            height: 32
            borderRadius: 16
            onSelect: belt.hub.openCategory(belt.category)
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: TarvoColors.bgSecondary
                StyledText {
                    id: pillText
                    anchors.centerIn: parent
                    text: Strings.tr("view_all", Strings.revision)
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.accent
                }
            }
        }
    }

    itemDelegate: SportsClipCard {
        property var row: ({})
        readonly property int source: row?.source ?? -1
        objectName: "sportsClip_" + (belt?.beltId ?? "") + "_" + source
        width: 200
        height: 156.5
        title: row?.title ?? ""
        subtitle: row?.subtitle ?? ""
        thumb: row?.thumb ?? ""
        onSelect: belt.hub.play(row?.list ?? "", source)
    }
}
