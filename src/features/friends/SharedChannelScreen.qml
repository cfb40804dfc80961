import QtQuick
import TarvoTV
import TarvoTV.Friends

// A shared channel found in the user's playlist: its tile and name, what was on when it was
// shared, and Watch Now and Favourite; the banner names who shared it.
FocusScope {
    id: page
    objectName: "sharedChannelScreen"

    required property SharedChannelState channel

    focus: true
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle { anchors.fill: parent; color: TarvoColors.bgPrimary }

    DpadRescue {
        anchors.fill: parent
        focus: true

        PageBackButton {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: TarvoSpacing.lg
        }

        SharedByBanner {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: TarvoSpacing.sm
            senderName: page.channel.senderName
        }

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * TarvoSpacing.xl, 560)
            spacing: TarvoSpacing.lg

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 260
                height: 162.5
                LiveTvTile {
                    anchors.fill: parent
                    visible: !logo.showsImage
                    name: page.channel.channelName
                }
                Artwork {
                    id: logo
                    anchors.fill: parent
                    visible: showsImage
                    url: page.channel.logo
                    icon: "tv"
                    fit: Image.PreserveAspectFit
                    decodeWidth: 320
                }
            }
            StyledText {
                objectName: "sharedChannelName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: page.channel.channelName
                textFormat: Text.PlainText
                textStyle: TarvoType.titleLarge
            }
            StyledText {
                objectName: "sharedChannelLive"
                visible: !page.channel.hasProgramme
                anchors.horizontalCenter: parent.horizontalCenter
                text: Strings.tr("live_channel", Strings.revision)
                textStyle: TarvoType.bodyMedium
                color: TarvoColors.textSecondary
            }
            SharedProgrammeLine {
                visible: page.channel.hasProgramme
                width: parent.width
                title: page.channel.programmeTitle
                times: page.channel.programmeTimes
                ended: page.channel.programmeEnded
                progress: page.channel.programmeProgress
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: TarvoSpacing.md
                FriendsPill {
                    id: watchButton
                    objectName: "sharedChannelWatch"
                    implicitHeight: 48
                    icon: "play_arrow"
                    primary: true
                    label: Strings.tr("watch_now", Strings.revision)
                    onSelect: page.channel.watch()
                }
                FriendsPill {
                    objectName: "sharedChannelFavourite"
                    implicitHeight: 48
                    icon: page.channel.favourite ? "favorite" : "favorite_border"
                    label: Strings.tr("favourite", Strings.revision)
                    onSelect: page.channel.toggleFavourite()
                }
            }
        }
    }
    Component.onCompleted: Later.call(() => watchButton.forceActiveFocus())
}
