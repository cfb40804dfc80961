pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// The active playlist's own XMLTV guides: add one, update them all now, and each source with
// what its last download brought (or its error, in red); selecting a source offers to remove it.
// Without an active playlist the page only says a playlist comes first.
FocusScope {
    id: screen
    objectName: "guideSourcesScreen"

    GuideSourcesState {
        id: guides
        onMessage: (text) => scaffold.snack(text)
    }

    focus: true

    EmptyState {
        objectName: "guideNoPlaylist"
        visible: !guides.hasPlaylist
        anchors.fill: parent
        icon: "tv_off"
        title: Strings.tr("epg_no_playlist", Strings.revision)
        message: Strings.tr("epg_no_playlist_msg", Strings.revision)
        Rectangle { z: -1; anchors.fill: parent; color: TarvoColors.bgPrimary }
    }
    // The way back for the mouse while the page is only its empty state.
    PageBackButton {
        visible: !guides.hasPlaylist
        focus: !guides.hasPlaylist
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: TarvoSpacing.lg
    }

    SettingsScaffold {
        id: scaffold
        visible: guides.hasPlaylist
        focus: guides.hasPlaylist
        anchors.fill: parent
        title: Strings.tr("tv_guides", Strings.revision)

        StyledText {
            objectName: "guideIntro"
            x: TarvoSpacing.lg
            width: parent.width - 2 * TarvoSpacing.lg
            bottomPadding: TarvoSpacing.lg
            text: Strings.tr("epg_intro", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
        }
        SettingsTile {
            objectName: "guideAdd"
            autofocus: true
            icon: "add"
            title: Strings.tr("epg_add_guide", Strings.revision)
            subtitle: Strings.tr("epg_add_guide_sub", Strings.revision)
            onSelect: guides.add()
        }
        SettingsTile {
            objectName: "guideUpdateNow"
            icon: guides.busy ? "autorenew" : "refresh"
            title: Strings.tr(guides.busy ? "epg_updating" : "epg_update_now", Strings.revision)
            onSelect: guides.updateNow()
        }
        SettingsDivider {}
        StyledText {
            objectName: "guideNoneAdded"
            visible: guides.sourceCount === 0
            x: TarvoSpacing.lg
            width: parent.width - 2 * TarvoSpacing.lg
            topPadding: TarvoSpacing.xl
            bottomPadding: TarvoSpacing.xl
            text: Strings.tr("epg_none_added", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textTertiary
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: guides.sources
            delegate: TarvoFocusable {
                id: sourceRow
                required property string sourceId
                required property string label
                required property string subtitle
                required property bool failed
                objectName: "guideSource_" + sourceId
                width: parent ? parent.width : 0
                borderRadius: TarvoRadii.card
                onSelect: guides.openSource(sourceId)
                Item {
                    width: parent.width
                    implicitWidth: 480
                    implicitHeight: Math.max(56, sourceTexts.implicitHeight + 2 * TarvoSpacing.md)
                    TarvoIcon {
                        id: sourceIcon
                        anchors.left: parent.left
                        anchors.leftMargin: TarvoSpacing.lg
                        anchors.verticalCenter: parent.verticalCenter
                        name: sourceRow.failed ? "error_outline" : "event_note"
                        color: sourceRow.failed ? TarvoColors.error : TarvoColors.textSecondary
                    }
                    Column {
                        id: sourceTexts
                        anchors.left: sourceIcon.right
                        anchors.leftMargin: TarvoSpacing.lg
                        anchors.right: parent.right
                        anchors.rightMargin: TarvoSpacing.lg
                        anchors.verticalCenter: parent.verticalCenter
                        StyledText {
                            width: parent.width
                            text: sourceRow.label
                            textFormat: Text.PlainText
                            textStyle: TarvoType.titleLarge
                            color: "white"
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                        StyledText {
                            objectName: "guideSourceSubtitle"
                            width: parent.width
                            text: sourceRow.subtitle
                            textFormat: Text.PlainText
                            textStyle: TarvoType.bodySmall
                            color: sourceRow.failed ? TarvoColors.error : TarvoColors.textTertiary
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }
        }
    }
}
