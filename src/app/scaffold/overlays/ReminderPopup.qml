pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.App

// The reminder popup and, after "Record this channel", its confirmation.
Item {
    id: popup
    property ReminderFlow flow
    visible: flow && (flow.popupVisible || flow.confirmVisible)

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: popup.flow.popupVisible ? popup.flow.dismiss() : popup.flow.answerConfirm(false)
    }

    PopupCard {
        objectName: "reminderPopup"
        visible: popup.flow && popup.flow.popupVisible
        focus: visible
        Keys.onPressed: (event) => { if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) { event.accepted = true; popup.flow.dismiss() } }
        onVisibleChanged: if (visible) Later.call(() => (popup.flow.channelKnown ? watchBtn : dismissBtn).forceActiveFocus())
        OverlayIcon { name: "notifications_active"; size: 22; color: TarvoColors.accent }
        StyledText { objectName: "reminderTitle"; width: parent.width; text: popup.flow ? popup.flow.title : ""; textStyle: TarvoType.titleMedium; elide: Text.ElideRight }
        StyledText {
            objectName: "reminderStarting"
            visible: popup.flow && popup.flow.channelKnown
            width: parent.width
            text: popup.flow ? popup.flow.startingLine : ""
            color: TarvoColors.textSecondary
            elide: Text.ElideRight
        }
        Row {
            spacing: TarvoSpacing.sm
            TarvoDialogButton { id: watchBtn; objectName: "reminderWatch"; visible: popup.flow && popup.flow.channelKnown; label: Strings.tr("watch", Strings.revision); onPressed: popup.flow.watch(); KeyNavigation.right: recordBtn }
            TarvoDialogButton { id: recordBtn; objectName: "reminderRecord"; visible: popup.flow && popup.flow.channelKnown; label: Strings.tr("record", Strings.revision); onPressed: popup.flow.record(); KeyNavigation.right: dismissBtn }
            TarvoDialogButton { id: dismissBtn; objectName: "reminderDismiss"; label: Strings.tr("dismiss", Strings.revision); onPressed: popup.flow.dismiss() }
        }
    }

    Rectangle {
        objectName: "recordConfirm"
        visible: popup.flow && popup.flow.confirmVisible
        anchors.centerIn: parent
        width: Math.min(460, parent.width - 32)
        height: confirmColumn.implicitHeight + 48
        radius: TarvoRadii.popup
        color: TarvoColors.bgSecondary
        focus: visible
        Keys.onPressed: (event) => { if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) { event.accepted = true; popup.flow.answerConfirm(false) } }
        onVisibleChanged: if (visible) Later.call(() => cancelBtn.forceActiveFocus())
        Column {
            id: confirmColumn
            anchors.fill: parent
            anchors.margins: TarvoSpacing.xl
            spacing: TarvoSpacing.md
            StyledText { width: parent.width; text: popup.flow ? popup.flow.confirmTitle : ""; textStyle: TarvoType.titleLarge; wrapMode: Text.WordWrap }
            StyledText { width: parent.width; text: popup.flow ? popup.flow.confirmBody : ""; color: TarvoColors.textSecondary; wrapMode: Text.WordWrap }
            Row {
                spacing: TarvoSpacing.sm
                TarvoDialogButton { id: cancelBtn; label: Strings.tr("cancel", Strings.revision); onPressed: popup.flow.answerConfirm(false); KeyNavigation.right: yesBtn }
                TarvoDialogButton { id: yesBtn; label: Strings.tr("record", Strings.revision); onPressed: popup.flow.answerConfirm(true) }
            }
        }
    }
}
