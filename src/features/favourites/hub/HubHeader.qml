import QtQuick
import TarvoTV

// The hub pages' header row: a back button, the title (and a subtitle of at most 45% of the
// title area) and an action button with an icon and a label.
Item {
    id: header

    property string title: ""
    property string subtitle: ""
    property string actionIcon: ""
    property string actionLabel: ""
    property string backName: "hubBack"
    property string actionName: "hubManage"
    readonly property alias backButton: back
    readonly property alias actionButton: actionButton
    readonly property bool holdsFocus: back.activeFocus || actionButton.activeFocus
    signal action()

    implicitHeight: Math.max(back.implicitHeight, titleText.implicitHeight, actionButton.implicitHeight) + 8

    TarvoFocusable {
        id: back
        objectName: header.backName
        anchors.left: parent.left
        anchors.leftMargin: TarvoSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        borderRadius: TarvoRadii.pill
        insets: TarvoSpacing.sm
        onSelect: {
            const nav = header.RootNavigator.navigator
            if (nav) nav.maybePop()
        }
        TarvoIcon { name: Strings.isRightToLeft ? "arrow_forward" : "arrow_back"; size: 24; color: "white" }
    }

    Item {
        id: titleArea
        anchors.left: back.right
        anchors.leftMargin: TarvoSpacing.sm
        anchors.right: actionButton.left
        anchors.rightMargin: TarvoSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        height: titleText.implicitHeight

        readonly property real subtitleWidth: header.subtitle.length > 0
                                              ? Math.min(subtitleText.implicitWidth, width * 0.45) : 0

        StyledText {
            id: titleText
            objectName: "hubTitle"
            anchors.left: parent.left
            width: Math.max(0, parent.width - (titleArea.subtitleWidth > 0 ? titleArea.subtitleWidth + TarvoSpacing.md : 0))
            textStyle: TarvoType.displayMedium
            textFormat: Text.PlainText
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            text: header.title
        }
        StyledText {
            id: subtitleText
            objectName: "hubSubtitle"
            visible: header.subtitle.length > 0
            anchors.left: titleText.right
            anchors.leftMargin: TarvoSpacing.md
            anchors.baseline: titleText.baseline
            width: titleArea.subtitleWidth
            textStyle: TarvoType.bodyMedium
            textFormat: Text.PlainText
            color: TarvoColors.textSecondary
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: header.subtitle
        }
    }

    TarvoFocusable {
        id: actionButton
        objectName: header.actionName
        anchors.right: parent.right
        anchors.rightMargin: TarvoSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        borderRadius: TarvoRadii.pill
        onSelect: header.action()
        Rectangle {
            implicitWidth: actionRow.implicitWidth + 2 * TarvoSpacing.lg
            implicitHeight: actionRow.implicitHeight + 2 * TarvoSpacing.sm
            radius: TarvoRadii.pill
            color: TarvoColors.bgSecondary
            border.width: 1
            border.color: TarvoColors.bgTertiary
            Row {
                id: actionRow
                anchors.centerIn: parent
                spacing: TarvoSpacing.sm
                TarvoIcon { name: header.actionIcon; size: 18; color: TarvoColors.accent; anchors.verticalCenter: parent.verticalCenter }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: TarvoType.bodyMedium
                    textFormat: Text.PlainText
                    color: "white"
                    text: header.actionLabel
                }
            }
        }
    }
}
