import QtQuick
import TarvoTV
import TarvoTV.Dailydose

// A random fact, with "Another one" below it in every state.
Item {
    id: pane

    required property DailyDoseState dose

    Item {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: another.top
        anchors.bottomMargin: 16
        Rectangle {
            visible: pane.dose.factStatus === "loading" && pane.dose.fact === ""
            anchors.centerIn: parent
            width: 36; height: 36; radius: 18
            color: "transparent"
            border.width: 3
            border.color: TarvoColors.accent
            RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: pane.visible && pane.dose.factStatus === "loading" }
        }
        DoseMessage {
            visible: pane.dose.factStatus === "error"
            anchors.centerIn: parent
            onRetry: pane.dose.anotherFact()
        }
        StyledText {
            objectName: "doseFact"
            visible: pane.dose.factStatus !== "error" && pane.dose.fact !== ""
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: pane.dose.fact
            textStyle: TarvoType.displaySmall
            color: "white"
        }
    }
    DosePillButton {
        id: another
        objectName: "doseAnother"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        label: Strings.tr("another_one", Strings.revision)
        icon: "skip_next"
        tint: TarvoColors.accent
        onSelect: pane.dose.anotherFact()
    }
}
