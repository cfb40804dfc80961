import QtQuick
import QtQuick.Controls
import TarvoTV
import TarvoTV.Player

// The modal cast sheet: find the receivers on the network, cast the item to one, or see the
// receiver being cast to and stop. A tap outside or Back closes it without a result.
FocusScope {
    id: sheet
    objectName: "castSheet"

    property bool isLive: false
    property string url: ""
    property string contentId: ""
    property real startMs: 0
    property string itemTitle: ""
    property string itemSubtitle: ""
    readonly property alias state: castState

    // CastSheetState.Started, CastSheetState.Stopped or CastSheetState.NoResult.
    signal closed(int result)

    anchors.fill: parent
    focus: true

    function begin() {
        castState.isLive = sheet.isLive;
        castState.url = sheet.url;
        castState.contentId = sheet.contentId;
        castState.startMs = sheet.startMs;
        castState.itemTitle = sheet.itemTitle;
        castState.itemSubtitle = sheet.itemSubtitle;
        castState.begin();
    }
    Component.onCompleted: begin()

    CastSheetState {
        id: castState
        onFinished: result => sheet.closed(result)
    }

    Keys.onEscapePressed: castState.dismiss()
    Keys.onBackPressed: castState.dismiss()

    MouseArea {
        objectName: "castSheetBarrier"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onClicked: castState.dismiss()
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)
        }
    }

    Rectangle {
        id: panel
        objectName: "castSheetPanel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: Math.min(parent.width - 2 * TarvoSpacing.lg, 640)
        height: column.implicitHeight + 2 * TarvoSpacing.lg
        radius: 16
        color: TarvoColors.bgSecondary

        // Clicks on the panel must not reach the barrier.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: TarvoSpacing.lg
            spacing: TarvoSpacing.md

            CastSheetHeader {
                width: parent.width
                castState: castState
            }

            Rectangle {
                objectName: "castWarning"
                visible: castState.warningText !== ""
                width: parent.width
                height: warningRow.implicitHeight + 2 * TarvoSpacing.md
                radius: 10
                color: TarvoColors.withAlpha(TarvoColors.ratingStar, 0.16)
                Row {
                    id: warningRow
                    anchors.fill: parent
                    anchors.margins: TarvoSpacing.md
                    spacing: TarvoSpacing.sm
                    TarvoIcon {
                        name: "warning_amber"
                        size: 20
                        color: TarvoColors.ratingStar
                    }
                    StyledText {
                        width: parent.width - 20 - TarvoSpacing.sm
                        wrapMode: Text.WordWrap
                        textStyle: TarvoType.bodySmall
                        text: castState.warningText
                    }
                }
            }

            Row {
                objectName: "castAddressNotice"
                visible: castState.addressNotice !== ""
                width: parent.width
                spacing: TarvoSpacing.sm
                TarvoIcon {
                    name: "info_outline"
                    size: 20
                    color: TarvoColors.textSecondary
                }
                StyledText {
                    width: parent.width - 20 - TarvoSpacing.sm
                    wrapMode: Text.WordWrap
                    textStyle: TarvoType.bodySmall
                    color: TarvoColors.textSecondary
                    text: castState.addressNotice
                }
            }

            CastSheetBody {
                width: parent.width
                castState: castState
                focus: true
            }
        }
    }
}
