import QtQuick
import TarvoTV
import TarvoTV.App

// The notice 45 s before a scheduled recording starts.
Item {
    id: popup
    property RecordingSoonFlow flow
    visible: flow && flow.popupVisible

    MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: popup.flow.dismiss() }

    PopupCard {
        objectName: "recordingSoonPopup"
        focus: popup.visible
        Keys.onPressed: (event) => { if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) { event.accepted = true; popup.flow.dismiss() } }
        onVisibleChanged: if (visible) Later.call(() => (popup.flow.channelKnown ? viewBtn : dismissBtn).forceActiveFocus())
        Rectangle { width: 22; height: 22; radius: 11; color: TarvoColors.error }
        StyledText { width: parent.width; text: popup.flow ? popup.flow.title : ""; textStyle: TarvoType.titleMedium; elide: Text.ElideRight }
        StyledText { width: parent.width; text: Strings.tr("recording_soon_body", Strings.revision); color: TarvoColors.textSecondary; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight }
        Row {
            spacing: TarvoSpacing.sm
            TarvoDialogButton { id: viewBtn; visible: popup.flow && popup.flow.channelKnown; label: Strings.tr("view_now", Strings.revision); onPressed: popup.flow.viewNow(); KeyNavigation.right: shareBtn }
            TarvoDialogButton { id: shareBtn; visible: popup.flow && popup.flow.channelKnown; label: Strings.tr("share_to_friend", Strings.revision); onPressed: popup.flow.share(); KeyNavigation.right: dismissBtn }
            TarvoDialogButton { id: dismissBtn; label: Strings.tr("dismiss", Strings.revision); onPressed: popup.flow.dismiss() }
        }
    }
}
