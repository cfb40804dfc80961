import QtQuick
import TarvoTV

// What lies behind every screen: the palette's page colour and, for picture palettes, a
// gradient of the palette's own colours in place of the picture, under the same dark veil.
Rectangle {
    color: TarvoColors.bgPrimary

    Rectangle {
        anchors.fill: parent
        visible: TarvoColors.hasBackdrop
        gradient: Gradient {
            GradientStop { position: 0.0; color: TarvoColors.accentMuted }
            GradientStop { position: 0.55; color: TarvoColors.bgTertiary }
            GradientStop { position: 1.0; color: TarvoColors.bgPrimary }
        }

        // Black at alpha 0xC4 keeps text readable over the brightest part.
        Rectangle {
            anchors.fill: parent
            color: TarvoColors.backdropVeil
        }
    }
}
