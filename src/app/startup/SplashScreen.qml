import QtQuick
import TarvoTV
import TarvoTV.App

// The full-screen waiting view: logo, five pulsing dots, an optional line of text and an
// optional bar that fills over `durationMs`. It takes no input.
//
//   SplashScreen { text: "Setting things up…" }                               // no bar
//   SplashScreen { text: Strings.tr("loading_your_library", Strings.revision); showProgress: true }
//
// Properties: `text` (empty: no line), `showProgress` (bool, default false), `durationMs`
// (the bar's run, default 90 000). The bar starts from 0 each time the screen is created.
Rectangle {
    id: splash
    objectName: "splashScreen"
    property string text: ""
    property bool showProgress: false
    property int durationMs: 90000

    color: TarvoColors.bgPrimary

    SplashProgress {
        id: bar
        durationMs: splash.durationMs
        running: splash.showProgress
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)

        TarvoLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            height: 160
            label: "TarvoTV"
        }
        Item { width: 1; height: 32 }
        SplashDots {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item { width: 1; height: 16; visible: splash.text.length > 0 }
        StyledText {
            objectName: "splashMessage"
            visible: splash.text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: TarvoType.bodyMedium
            text: splash.text
        }
        Item { width: 1; height: 16; visible: splash.showProgress }
        Column {
            objectName: "splashProgress"
            visible: splash.showProgress
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: TarvoSpacing.sm

            Rectangle {
                width: 240
                height: 6
                radius: 3
                color: TarvoColors.bgTertiary
                Rectangle {
                    width: parent.width * bar.value
                    height: parent.height
                    radius: 3
                    color: TarvoColors.accent
                }
            }
            StyledText {
                objectName: "splashPercent"
                anchors.horizontalCenter: parent.horizontalCenter
                textStyle: TarvoType.bodySmall
                color: TarvoColors.textTertiary
                text: bar.percentText
            }
        }
    }
}
