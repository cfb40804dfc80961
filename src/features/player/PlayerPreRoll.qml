pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes
import TarvoTV
import TarvoTV.Player

// Covers the video while a network film, episode or catch-up programme starts: the artwork
// blurred behind a shade, the poster bobbing in its halo, what is being prepared, the progress,
// a film fact, and after a long wait the panel to keep waiting, retry or go back.
Item {
    id: root
    required property PreRollState preRoll
    // The retry and back actions of the panel, and where the keys go when the panel closes.
    required property PlayerScreenState screen
    property Item focusHome: null

    objectName: "playerPreRoll"
    anchors.fill: parent

    // ---- backdrop ----
    Rectangle {
        anchors.fill: parent
        color: TarvoColors.bgPrimary
    }
    Image {
        objectName: "preRollBuiltInBackdrop"
        anchors.fill: parent
        visible: backdrop.failed
        source: visible ? "qrc:/assets/heroes/preroll_bg.jpg" : ""
        sourceSize.width: 1280
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: true
    }
    PlayerArtwork {
        id: backdrop
        objectName: "preRollBackdrop"
        anchors.fill: parent
        url: root.preRoll.imageUrl
        decodeWidth: 640
        blurSigma: 18
        opacity: ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 260 } }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.55) }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.72) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.82) }
        }
    }

    // ---- the centred column, scrolled when the window is too small ----
    Flickable {
        id: flick
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: TarvoSpacing.xl
        anchors.bottomMargin: TarvoSpacing.xl
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        interactive: column.implicitHeight > height
        clip: true

        Column {
            id: column
            width: flick.width
            y: Math.max(0, (flick.height - implicitHeight) / 2)
            spacing: 0

            // The poster in its halo, moving up to 10 px and back every 1.6 s.
            Item {
                id: poster
                property real bob
                anchors.horizontalCenter: parent.horizontalCenter
                width: 104 + 2 * 18
                height: 156 + 2 * 18
                transform: Translate { y: -10 * poster.bob }
                SequentialAnimation on bob {
                    loops: Animation.Infinite
                    running: root.visible
                    NumberAnimation { from: 0; to: 1; duration: 1600; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1; to: 0; duration: 1600; easing.type: Easing.InOutQuad }
                }
                // The glow (about 40 px of blur, 4 px spread) and the radial fill of the circle.
                Repeater {
                    model: 5
                    Rectangle {
                        required property int index
                        anchors.centerIn: parent
                        width: poster.width + 8 + index * 16
                        height: width
                        radius: width / 2
                        color: TarvoColors.withAlpha(TarvoColors.prerollBlue, 0.35 / (index + 2))
                    }
                }
                Shape {
                    anchors.centerIn: parent
                    width: poster.width
                    height: poster.width
                    ShapePath {
                        strokeWidth: 0
                        strokeColor: "transparent"
                        fillGradient: RadialGradient {
                            centerX: poster.width / 2
                            centerY: poster.width / 2
                            centerRadius: poster.width / 2
                            focalX: centerX
                            focalY: centerY
                            GradientStop { position: 0; color: TarvoColors.withAlpha(TarvoColors.prerollHalo, 0.45) }
                            GradientStop { position: 1; color: "transparent" }
                        }
                        PathAngleArc {
                            centerX: poster.width / 2
                            centerY: poster.width / 2
                            radiusX: poster.width / 2
                            radiusY: poster.width / 2
                            startAngle: 0
                            sweepAngle: 360
                        }
                    }
                }
                PlayerArtwork {
                    id: posterImage
                    objectName: "preRollPoster"
                    anchors.centerIn: parent
                    width: 104
                    height: 156
                    url: root.preRoll.imageUrl
                    decodeWidth: 208
                    cornerRadius: 10
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: posterImage.failed
                    font.pixelSize: 64
                    text: "\u{1F37F}"
                }
            }

            Item { width: 1; height: 20 }
            StyledText {
                objectName: "preRollHeading"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: TarvoType.titleMedium
                color: "white"
                font.weight: Font.Bold
                text: root.preRoll.heading
            }
            Item { width: 1; height: 6 }
            StyledText {
                objectName: "preRollTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: TarvoType.displayMedium
                color: "white"
                font.family: TarvoType.displayMedium.family
                font.pixelSize: TarvoType.displayMedium.pixelSize
                font.weight: Font.Light
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: root.preRoll.title
            }
            Item { width: 1; height: 6; visible: meta.visible }
            StyledText {
                id: meta
                objectName: "preRollMeta"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
                elide: Text.ElideRight
                text: root.preRoll.meta
            }

            Item { width: 1; height: 28 }
            Item {
                id: progressRow
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 620)
                height: Math.max(8, percentText.implicitHeight)
                Rectangle {
                    id: track
                    objectName: "preRollBar"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (percentText.visible ? percentText.implicitWidth + TarvoSpacing.lg : 0)
                    height: 8
                    radius: 4
                    clip: true
                    color: Qt.rgba(1, 1, 1, 0.24)
                    readonly property bool indeterminate: root.preRoll.percent < 1
                    Rectangle {
                        id: fill
                        height: parent.height
                        radius: 4
                        color: TarvoColors.prerollBlue
                        width: track.indeterminate ? track.width * 0.3 : track.width * root.preRoll.percent / 100
                        x: track.indeterminate ? track.sweepAt * (track.width + width) - width : 0
                    }
                    // The indeterminate bar's segment runs across the track.
                    property real sweepAt
                    NumberAnimation on sweepAt {
                        from: 0
                        to: 1
                        duration: 1400
                        loops: Animation.Infinite
                        running: track.indeterminate && root.visible
                        easing.type: Easing.InOutQuad
                    }
                }
                StyledText {
                    id: percentText
                    objectName: "preRollPercent"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.preRoll.percent > 0
                    textStyle: TarvoType.titleMedium
                    color: TarvoColors.prerollInk
                    font.weight: Font.DemiBold
                    text: root.preRoll.percent + "%"
                }
            }

            Item { width: 1; height: 18 }
            StyledText {
                objectName: "preRollStatus"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: TarvoType.bodyLarge
                color: "white"
                text: root.preRoll.statusLine
            }
            Item { width: 1; height: 6 }
            StyledText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                text: Strings.tr("playback_begins_automatically", Strings.revision)
            }
            Item { width: 1; height: 10; visible: root.preRoll.ultraHd }
            StyledText {
                visible: root.preRoll.ultraHd
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: TarvoType.bodySmall
                color: TarvoColors.prerollUltraHd
                text: "4K Ultra HD  ·  these take longer to start"
            }

            Item { width: 1; height: 26 }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 700)
                spacing: 6
                StyledText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: TarvoType.labelSmall
                    color: TarvoColors.prerollInk
                    font.weight: Font.Bold
                    font.letterSpacing: Strings.letterSpacing(2, Strings.revision)
                    text: Strings.tr("preroll_did_you_know", Strings.revision)
                }
                Item {
                    width: parent.width
                    height: 56
                    StyledText {
                        id: fact
                        objectName: "preRollFact"
                        property string shown: ""
                        property int lastIndex: -1
                        Component.onCompleted: {
                            shown = root.preRoll.fact;
                            lastIndex = root.preRoll.factIndex;
                        }
                        anchors.top: parent.top
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        textStyle: TarvoType.bodyMedium
                        color: "white"
                        text: shown
                    }
                    // A new fact cross-fades over 600 ms: out in the first 40 %, in in the last 40 %.
                    SequentialAnimation {
                        id: crossFade
                        property string next: ""
                        NumberAnimation { target: fact; property: "opacity"; to: 0; duration: 240; easing.type: Easing.OutQuad }
                        PauseAnimation { duration: 120 }
                        PropertyAction { target: fact; property: "shown"; value: crossFade.next }
                        NumberAnimation { target: fact; property: "opacity"; to: 1; duration: 240; easing.type: Easing.InQuad }
                    }
                }
            }
        }
    }

    // ---- the slow-start panel ----
    FocusScope {
        id: slowPanel
        objectName: "preRollSlowPanel"
        visible: root.preRoll.slowVisible
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 20
        anchors.rightMargin: 20
        width: 350
        height: slowColumn.implicitHeight + 22
        onVisibleChanged: {
            if (visible)
                waitButton.forceActiveFocus();
            else if (root.focusHome)
                root.focusHome.forceActiveFocus();
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.68)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.24)
        }
        Column {
            id: slowColumn
            x: 14
            y: 11
            width: parent.width - 28
            spacing: 0
            StyledText {
                width: parent.width
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodyMedium
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: "white"
                text: Strings.tr("preroll_slow_title", Strings.revision)
            }
            Item { width: 1; height: TarvoSpacing.xs }
            StyledText {
                width: Math.min(parent.width, 320)
                wrapMode: Text.WordWrap
                textStyle: TarvoType.bodySmall
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.7)
                text: Strings.tr("preroll_slow_body", Strings.revision)
            }
            Item { width: 1; height: 14 }
            Row {
                spacing: 10
                PlayerPreRollButton {
                    id: waitButton
                    objectName: "preRollWait"
                    primary: true
                    focus: true
                    label: Strings.tr("preroll_slow_wait", Strings.revision)
                    onSelect: root.preRoll.keepWaiting()
                }
                PlayerPreRollButton {
                    objectName: "preRollRetry"
                    label: Strings.tr("preroll_slow_retry", Strings.revision)
                    onSelect: root.screen.retry()
                }
                PlayerPreRollButton {
                    objectName: "preRollBack"
                    label: Strings.tr("preroll_slow_back", Strings.revision)
                    onSelect: root.screen.exit()
                }
            }
        }
    }

    Connections {
        target: root.preRoll
        function onChanged() {
            if (root.preRoll.factIndex === fact.lastIndex)
                return;
            fact.lastIndex = root.preRoll.factIndex;
            crossFade.next = root.preRoll.fact;
            crossFade.restart();
        }
    }
}
