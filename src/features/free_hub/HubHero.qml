pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.FreeHub

// The hub's hero: one of five slides with its picture, copy and button; Left and Right on the
// button step through them, and the slides turn every 8 s while focus is elsewhere.
FocusScope {
    id: hero
    objectName: "hubHero"

    property HubScreenState hub: null
    readonly property int slide: hub ? hub.slide : 0

    function takeFocus() { button.forceActiveFocus() }

    height: 250 + 12
    onActiveFocusChanged: hub.setHeroFocused(activeFocus)

    Rectangle {
        id: box
        x: 16
        width: parent.width - 32
        height: 250
        radius: 16
        clip: true
        color: TarvoColors.bgSecondary
        border.width: hero.activeFocus ? 2 : 1
        border.color: hero.activeFocus ? hero.hub.accent : TarvoColors.bgTertiary

        Repeater {
            model: hero.hub.slides
            Artwork {
                required property int index
                required property string image
                anchors.fill: parent
                anchors.margins: box.border.width
                visible: image !== ""
                url: image
                icon: ""
                decodeWidth: 1280
                alignment: Qt.point(1, 0.5)
                opacity: index === hero.slide ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 350 } }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: box.radius
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: TarvoColors.withAlpha(TarvoColors.shadow, 0.85) }
                GradientStop { position: 0.6; color: TarvoColors.withAlpha(TarvoColors.shadow, 0.0) }
            }
        }

        Column {
            id: copy
            objectName: "hubHeroCopy"
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            width: 360
            spacing: 8

            StyledText {
                text: Strings.tr("hub_eyebrow", Strings.revision)
                textStyle: TarvoType.labelSmall
                color: hero.hub.accent
                font.bold: true
                font.letterSpacing: 1.5
            }
            StyledText {
                objectName: "hubHeroTitle"
                width: parent.width
                height: 40
                text: hero.hub.slideTitle
                textStyle: TarvoType.displaySmall
                font.bold: true
                color: "white"
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
                elide: Text.ElideNone
            }
            StyledText {
                width: parent.width
                text: hero.hub.slideBody
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            TarvoFocusable {
                id: button
                objectName: "hubHeroButton"
                glow: false
                showRing: false
                borderRadius: 19
                focus: true
                width: label.implicitWidth + 36
                height: 38
                Accessible.role: Accessible.Button
                Accessible.name: label.text
                onSelect: hero.hub.openSlide()
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                        hero.hub.stepHero(event.key === Qt.Key_Right ? 1 : -1)
                        event.accepted = true
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: button.focused ? TarvoColors.accentHover : TarvoColors.accent
                    border.width: button.focused ? 2 : 0
                    border.color: hero.hub.accent
                    StyledText {
                        id: label
                        anchors.centerIn: parent
                        text: hero.hub.slideAction
                        textStyle: TarvoType.titleMedium
                        color: TarvoColors.onAccent
                    }
                }
            }
            Row {
                objectName: "hubHeroDots"
                spacing: 6
                Repeater {
                    model: hero.hub.slideCount
                    Rectangle {
                        required property int index
                        width: index === hero.slide ? 20 : 8
                        height: 8
                        radius: 4
                        color: index === hero.slide ? hero.hub.accent : TarvoColors.withAlpha(TarvoColors.textSecondary, 0.5)
                    }
                }
            }
        }
    }
}
