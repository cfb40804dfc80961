import QtQuick
import TarvoTV
import TarvoTV.Live

// The narrow body until the portrait layout lands: the chosen channel on top, then the
// categories in one row and the selected list's channels.
Column {
    id: portrait
    required property LiveScreenState screenState
    readonly property Item firstEntry: channelList.count > 0 ? channelList.itemAtIndex(0) : null
    spacing: TarvoSpacing.sm
    padding: TarvoSpacing.sm

    LivePreviewStandIn {
        width: parent.width - 2 * TarvoSpacing.sm
        height: Math.round(portrait.height * 0.3)
        screenState: portrait.screenState
    }
    LiveStandInList {
        objectName: "liveCategoryChips"
        width: parent.width - 2 * TarvoSpacing.sm
        height: 44
        orientation: ListView.Horizontal
        model: portrait.screenState.categories
        onChosen: function(index, rowId, label) { portrait.screenState.selectCategory(rowId, label) }
    }
    LiveStandInList {
        id: channelList
        objectName: "liveChannelList"
        width: parent.width - 2 * TarvoSpacing.sm
        height: portrait.height - Math.round(portrait.height * 0.3) - 44 - 4 * TarvoSpacing.sm
        title: portrait.screenState.railLabel
        model: portrait.screenState.channels
        onChosen: function(index) { portrait.screenState.previewChannelAt(index) }
    }
}
