import QtQuick
import TarvoTV

// A centred message of an audio list, with a "Try again" button when `retry` is on.
Column {
    id: panel

    property string message: ""
    property bool retry: true
    property bool takesFocus: false
    readonly property alias button: again

    signal retried()

    spacing: 16
    onVisibleChanged: if (visible && panel.takesFocus && again.visible) Later.call(() => again.forceActiveFocus())

    StyledText {
        objectName: "audioMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 560)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: panel.message
        textStyle: TarvoType.bodyLarge
        color: TarvoColors.textTertiary
    }
    AudioPill {
        id: again
        objectName: "audioTryAgain"
        visible: panel.retry
        anchors.horizontalCenter: parent.horizontalCenter
        label: Strings.tr("try_again", Strings.revision)
        onSelect: panel.retried()
    }
}
