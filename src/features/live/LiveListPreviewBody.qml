import QtQuick
import TarvoTV
import TarvoTV.Live

// A channel list beside the preview of its chosen channel, for the shared lists: at 600 px and
// more the column and the preview in equal halves with a divider between them; narrower the
// compact preview (at most 40% of the window's height) over a divider and the column. The list
// is `selection` under the title of `titleKey`, each row with its `attributions` line.
Item {
    id: body

    property LiveScreenState screenState: null
    property string selection: ""
    property string titleKey: ""
    property var attributions: ({})

    readonly property bool wide: width >= 600
    readonly property Item firstEntry: column.firstEntry

    LivePreviewPane {
        id: preview
        objectName: "listPreviewPane"
        screenState: body.screenState
        compact: !body.wide
        fitsInfo: !body.wide
        x: body.wide ? body.width / 2 + 1 : 0
        width: body.wide ? body.width - x : body.width
        height: body.wide ? body.height
                          : Math.min(width * 9 / 16 + 120, (body.Window.height > 0 ? body.Window.height : body.height) * 0.4)
    }
    Rectangle {
        id: divider
        color: TarvoColors.menuDivider
        x: body.wide ? body.width / 2 : 0
        y: body.wide ? 0 : preview.height
        width: body.wide ? 1 : body.width
        height: body.wide ? body.height : 1
    }
    LiveChannelColumnView {
        id: column
        objectName: "liveColumn"
        screenState: body.screenState
        screenFirstRow: false
        // The narrow shared body shows the direction toggle above the preview.
        sharedToggle: false
        listSelection: body.selection
        listTitle: body.titleKey !== "" ? Strings.tr(body.titleKey, Strings.revision) : ""
        listAttributions: body.attributions
        y: body.wide ? 0 : divider.y + 1
        width: body.wide ? body.width / 2 : body.width
        height: body.height - y
        onSheetRequested: (row) => {
            const session = TvKeyboard.openView(body, Qt.resolvedUrl("LiveChannelSheetView.qml"), {
                objectName: "liveChannelSheetView", column: column.column, row: row })
            const sheet = session ? session.view as LiveChannelSheetView : null
            if (sheet) sheet.noticed.connect((text) => column.showMessage(text, 3000))
        }
    }
}
