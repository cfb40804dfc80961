import QtQuick
import TarvoTV
import TarvoTV.Live

// The narrow body of the shared modes: the received or the sent list, under the direction
// toggle where it belongs (the sent list stands alone on a TV device). The list is the
// list-and-preview body that the screen supplies as `listBody`; it is handed `selection`,
// `titleKey` and `attributions` (channel → attribution line). Choosing a side of the toggle
// sends `sideChosen(sent)`; the screen shows the received mode with that side.
Item {
    id: shared

    property bool sharedByMe: false
    property bool tvDevice: false
    property bool sentView: false
    // Channel → sender names, channel → recipient names.
    property var senders: ({})
    property var recipients: ({})
    property Component listBody: null

    readonly property LiveNarrowModel rules: narrow
    readonly property Item toggle: directionToggle

    signal sideChosen(bool sent)

    LiveNarrowModel {
        id: narrow
        sharedByMe: shared.sharedByMe
        tvDevice: shared.tvDevice
        sentView: shared.sentView
        senders: shared.senders
        recipients: shared.recipients
        sendersTemplate: Strings.tr("shared_by", Strings.revision)
        recipientsTemplate: Strings.tr("shared_to", Strings.revision)
    }

    // Aligned to the start edge.
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    SharedDirectionToggle {
        id: directionToggle
        visible: narrow.withToggle
        x: TarvoSpacing.md
        y: visible ? TarvoSpacing.sm : 0
        height: visible ? implicitHeight : 0
        byMe: narrow.sentList
        onChange: (sent) => shared.sideChosen(sent)
    }

    LivePaneLoader {
        objectName: "sharedList"
        anchors.top: directionToggle.bottom
        anchors.topMargin: directionToggle.visible ? TarvoSpacing.sm : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: shared.listBody
        values: ({ selection: narrow.listSelection, titleKey: narrow.listTitleKey,
                   attributions: narrow.listAttributions })
    }
}
