pragma ComponentBehavior: Bound
import QtQuick
import TarvoTV
import TarvoTV.Films

// The My catalogue page: a bar with the back arrow and "my_catalogue", then the introduction and
// one card per kind (live channels, films, series), each opening its categories by count. The
// figures grow while the counts run.
Rectangle {
    id: page
    objectName: "catalogueScreen"

    required property MyCatalogueState catalogue

    color: TarvoColors.bgPrimary
    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: focusFirst.restart()
    Timer {
        id: focusFirst
        interval: 0
        onTriggered: {
            const first = sections.itemAt(0) as CatalogueSection
            if (first) first.headerNode.forceActiveFocus()
        }
    }

    DpadRescue {
        anchors.fill: parent
        focus: true

        Rectangle {
            id: bar
            width: parent.width
            height: 72
            color: TarvoColors.bgSecondary
            PageBackButton {
                id: back
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                objectName: "myCatalogueTitle"
                anchors.left: back.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.displaySmall
                elide: Text.ElideRight
                color: "white"
                text: Strings.tr("my_catalogue", Strings.revision)
            }
        }

        Flickable {
            id: list
            objectName: "catalogueList"
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 32, 900)
            clip: true
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            // A section that closes must not leave the view scrolled past the end of the list.
            onContentHeightChanged: contentY = Math.max(0, Math.min(contentY, contentHeight - height))
            Column {
                id: column
                y: 16
                width: list.width
                spacing: 12
                StyledText {
                    objectName: "catalogueIntro"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.WordWrap
                    textStyle: TarvoType.bodyMedium
                    lineHeight: Math.round(font.pixelSize * 1.35)
                    color: TarvoColors.textSecondary
                    text: Strings.tr("catalogue_intro", Strings.revision)
                }
                Repeater {
                    id: sections
                    model: page.catalogue.sections
                    CatalogueSection {
                        width: column.width
                    }
                }
            }
        }
    }
}
