import QtQuick
import TarvoTV

// The modal sheet around the on-screen keyboard: a light barrier (a tap closes) and the panel
// at the bottom centre.
FocusScope {
    id: sheet
    objectName: "tvKeyboardSheet"

    property TextController controller: null
    property string hint: ""
    property string label: ""
    property int maxLength: -1
    property bool numeric: false
    property bool obscure: false
    property bool startUppercase: false
    property var changeHandler: null
    readonly property alias keyboard: kb

    signal closeRequested()

    focus: true

    MouseArea {
        objectName: "tvKeyboardBarrier"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onClicked: sheet.closeRequested()
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.35) }
    }

    TvOnScreenKeyboard {
        id: kb
        objectName: "tvOnScreenKeyboard"
        focus: true
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TarvoSpacing.lg
        width: implicitWidth
        height: implicitHeight
        controller: sheet.controller
        hint: sheet.hint
        label: sheet.label
        maxLength: sheet.maxLength
        numeric: sheet.numeric
        obscure: sheet.obscure
        startUppercase: sheet.startUppercase
        changeHandler: sheet.changeHandler
        onDone: sheet.closeRequested()
        // Clicks on the panel must not reach the barrier.
        MouseArea { anchors.fill: parent; z: -1; acceptedButtons: Qt.AllButtons }
    }
}
