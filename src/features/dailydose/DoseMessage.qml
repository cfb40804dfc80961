import QtQuick
import TarvoTV

// What a pane shows when its answer could not be loaded, with a retry button.
Column {
    id: message

    signal retry()

    spacing: 16
    StyledText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: Strings.tr("couldnt_load_news", Strings.revision)
        textStyle: TarvoType.bodyLarge
        color: TarvoColors.textSecondary
        horizontalAlignment: Text.AlignHCenter
    }
    TarvoFocusable {
        id: retryButton
        objectName: "doseRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        borderRadius: 24
        onSelect: message.retry()
        Rectangle {
            implicitWidth: label.implicitWidth + 40
            implicitHeight: 44
            radius: 24
            color: TarvoColors.bgSecondary
            StyledText { id: label; anchors.centerIn: parent; text: Strings.tr("try_again", Strings.revision); color: "white"; textStyle: TarvoType.bodyMedium }
        }
    }
}
