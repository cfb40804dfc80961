pragma ComponentBehavior: Bound

import QtQuick
import TarvoTV
import TarvoTV.Settings

// The parental page: no profile says so; a kid profile only sees that adult content stays
// blocked; any other profile can unlock or re-lock adult content for this run and change its PIN.
SettingsScaffold {
    id: page
    objectName: "parentalSection"

    title: Strings.tr("parental_controls", Strings.revision)

    ParentalState {
        id: parentalState
        onMessage: (key) => page.snack(Strings.tr(key, Strings.revision))
        onNewPinWanted: page.pushDialog(newPinDialog)
    }

    StyledText {
        horizontalAlignment: Text.AlignLeft
        objectName: "parentalNoProfile"
        visible: parentalState.mode === "none"
        x: TarvoSpacing.lg
        width: parent.width - 2 * TarvoSpacing.lg
        topPadding: TarvoSpacing.lg
        bottomPadding: TarvoSpacing.lg
        text: Strings.tr("no_active_profile", Strings.revision)
        textStyle: TarvoType.bodyMedium
    }

    Item {
        objectName: "parentalKidNotice"
        visible: parentalState.mode === "kid"
        width: parent.width
        height: visible ? kidBox.height + 2 * TarvoSpacing.lg : 0
        Rectangle {
            id: kidBox
            x: TarvoSpacing.lg
            y: TarvoSpacing.lg
            width: parent.width - 2 * TarvoSpacing.lg
            height: kidText.implicitHeight + 2 * TarvoSpacing.lg
            radius: TarvoRadii.card
            color: TarvoColors.bgSecondary
            TarvoIcon {
                id: kidIcon
                anchors.left: parent.left
                anchors.leftMargin: TarvoSpacing.lg
                anchors.verticalCenter: parent.verticalCenter
                name: "child_care"
                color: TarvoColors.kidSafe
            }
            StyledText {
                horizontalAlignment: Text.AlignLeft
                id: kidText
                anchors.left: kidIcon.right
                anchors.leftMargin: TarvoSpacing.md
                anchors.right: parent.right
                anchors.rightMargin: TarvoSpacing.lg
                anchors.verticalCenter: parent.verticalCenter
                text: Strings.tr("parental_kid_blocked_full", Strings.revision)
                textStyle: TarvoType.bodyMedium
                wrapMode: Text.WordWrap
            }
        }
    }

    Column {
        visible: parentalState.mode === "adult"
        width: parent.width
        StyledText {
            horizontalAlignment: Text.AlignLeft
            objectName: "parentalDescription"
            x: TarvoSpacing.lg
            width: parent.width - 2 * TarvoSpacing.lg
            topPadding: TarvoSpacing.lg
            bottomPadding: TarvoSpacing.lg
            text: Strings.tr("parental_adult_description", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
            wrapMode: Text.WordWrap
        }
        SettingsTile {
            id: unlockRow
            objectName: "parentalUnlock"
            autofocus: parentalState.mode === "adult"
            enabled: parentalState.mode === "adult"
            icon: parentalState.adultVisible ? "lock_open" : "lock"
            title: Strings.tr(parentalState.adultVisible ? "adult_content_unlocked" : "unlock_adult_content", Strings.revision)
            subtitle: Strings.tr(parentalState.adultVisible ? "adult_unlocked_subtitle" : "adult_locked_subtitle", Strings.revision)
            onSelect: parentalState.toggleUnlock(parentalState.adultVisible)
        }
        Item {
            width: parent.width
            height: 32
            Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: TarvoColors.bgTertiary }
        }
        SettingsTile {
            objectName: "parentalChangePin"
            enabled: parentalState.mode === "adult"
            icon: "password"
            title: Strings.tr("change_pin", Strings.revision)
            subtitle: Strings.tr("change_pin_subtitle", Strings.revision)
            onSelect: parentalState.changePin()
        }
    }

    Component {
        id: newPinDialog
        NewPinDialog { parental: parentalState }
    }
}
