pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV

// The one-line search box of list screens: a button showing the query while idle, a text
// field while editing (in place with the device keyboard, read-only under the on-screen
// keyboard). When and how editing ends is decided by TvSearchState.
FocusScope {
    id: sf

    property TextController controller: null
    property string hint: ""
    // function() -> bool: the screen's Down from the button; true means handled
    property var downHandler: null
    // function(): the screen's Up from the button
    property var upHandler: null
    // The button, so a screen can move focus to it.
    readonly property alias button: searchButton
    readonly property alias state_: logic
    readonly property bool editing: logic.editing
    readonly property string query: controller ? controller.text : ""
    // The window's bottom inset (a soft keyboard); set by the host window when it knows it.
    property real bottomInset: 0

    signal changed(string text)
    signal submitted(string text)

    implicitWidth: 360
    implicitHeight: 44

    onBottomInsetChanged: logic.bottomInsetChanged(bottomInset)

    TvSearchState {
        id: logic
        controller: sf.controller
        onSubmitted: (q) => sf.submitted(q)
        onOpenOwnKeyboard: {
            const session = TvKeyboard.show(sf, sf.controller, { hint: sf.hint, startUppercase: true,
                                                                 onChanged: (t) => sf.changed(t) })
            if (!session) { logic.keyboardClosed(); return }
            session.closed.connect(() => logic.keyboardClosed())
        }
        onFocusFieldRequested: Later.call(() => { if (logic.editing) input.forceActiveFocus() })
        onRestoreFocusRequested: sf.restoreFocus(3)
        onLeftFieldWith: (down) => sf.afterFrames(2, () => {
            if (down) { if (typeof sf.downHandler === "function") sf.downHandler() }
            else if (typeof sf.upHandler === "function") sf.upHandler()
        })
    }

    function afterFrames(n, fn) {
        if (n <= 0) { fn(); return }
        Later.call(() => sf.afterFrames(n - 1, fn))
    }
    // Focus back on the button once the layers have swapped; the keyboard's route may still be
    // tearing down, so a few frames are allowed.
    function restoreFocus(budget) {
        afterFrames(1, () => {
            if (searchButton.visible) {
                searchButton.forceActiveFocus()
                afterFrames(1, () => { if (budget > 0 && !searchButton.activeFocus) searchButton.forceActiveFocus() })
            } else if (budget > 0) {
                sf.restoreFocus(budget - 1)
            }
        })
    }
    function clearQuery() {
        if (controller) controller.text = ""
        changed("")
    }

    // 1. The text field, while editing.
    Rectangle {
        id: fieldBox
        anchors.fill: parent
        visible: logic.editing
        enabled: logic.editing
        radius: TarvoRadii.chip
        color: TarvoColors.bgTertiary
        border.width: input.activeFocus ? 3 : 0
        border.color: "white"
        KbIcon {
            id: fieldIcon
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: TarvoColors.textTertiary
        }
        TextInput {
            id: input
            objectName: "tvSearchField"
            anchors.left: fieldIcon.right
            anchors.leftMargin: TarvoSpacing.sm
            anchors.right: fieldClear.visible ? fieldClear.left : parent.right
            anchors.rightMargin: TarvoSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            font: TarvoType.bodyMedium.font
            color: "white"
            cursorDelegate: Rectangle { width: 2; color: "white"; visible: input.cursorVisible }
            readOnly: OwnKeyboardSetting.on
            text: sf.query
            EnterKey.type: Qt.EnterKeySearch
            onTextEdited: {
                if (sf.controller) sf.controller.text = text
                sf.changed(text)
            }
            onAccepted: logic.stopEditing()
            onActiveFocusChanged: logic.fieldFocusChanged(activeFocus)
            Keys.onPressed: (e) => { if (logic.fieldArrow(e.key)) e.accepted = true }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text === ""
                text: sf.hint
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textTertiary
            }
        }
        KbIcon {
            id: fieldClear
            objectName: "tvSearchFieldClear"
            visible: sf.query !== ""
            anchors.right: parent.right
            anchors.rightMargin: TarvoSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 16
            color: TarvoColors.textSecondary
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: sf.clearQuery() }
        }
    }

    // 2. The button, while not editing.
    TarvoFocusable {
        id: searchButton
        objectName: "tvSearchBtn"
        anchors.fill: parent
        visible: !logic.editing
        enabled: !logic.editing
        focus: true
        borderRadius: TarvoRadii.chip
        onSelect: logic.startEditing()
        Keys.onPressed: (e) => {
            if (e.key === Qt.Key_Down) {
                e.accepted = typeof sf.downHandler === "function" && sf.downHandler() === true
            } else if (e.key === Qt.Key_Up && typeof sf.upHandler === "function") {
                sf.upHandler()
                e.accepted = true
            } else if (e.key === Qt.Key_Right && clearButton.visible) {
                e.accepted = FocusKit.moveFocus(clearButton)
            } else {
                e.accepted = false
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: TarvoRadii.chip
            color: TarvoColors.bgTertiary
            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: TarvoSpacing.sm
                KbIcon { name: "search"; size: 18; color: TarvoColors.textTertiary; anchors.verticalCenter: parent.verticalCenter }
                StyledText {
                    objectName: "tvSearchBtnText"
                    width: searchButton.width - 12 - 26 - (clearButton.visible ? clearButton.width : 12)
                    text: sf.query !== "" ? sf.query : sf.hint
                    textStyle: TarvoType.bodyMedium
                    color: sf.query !== "" ? "white" : TarvoColors.textTertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    // 3. The clear button, while the query is not empty and not editing.
    TarvoFocusable {
        id: clearButton
        objectName: "tvSearchClear"
        visible: sf.query !== "" && !logic.editing
        enabled: visible
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 18 + 24
        z: 2
        borderRadius: TarvoRadii.chip
        onSelect: {
            sf.clearQuery()
            searchButton.forceActiveFocus()
        }
        Keys.onPressed: (e) => {
            if (e.key === Qt.Key_Left) e.accepted = FocusKit.moveFocus(searchButton)
            else e.accepted = false
        }
        KbIcon { anchors.centerIn: parent; name: "close"; size: 18; color: TarvoColors.textSecondary }
    }
}
