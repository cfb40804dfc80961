import QtQuick
import TarvoTV
import TarvoTV.Settings

// Home layout: the twelve belts in their order, each with its arrows and switch, and a reset.
// Focus follows a belt when it moves: to the same arrow, or to the other one once the belt has
// reached the end its arrow pointed to.
SettingsScaffold {
    id: page
    objectName: "homeLayoutSection"

    title: Strings.tr("home_layout", Strings.revision)
    header: Component {
        StyledText {
            leftPadding: TarvoSpacing.lg
            rightPadding: TarvoSpacing.lg
            topPadding: TarvoSpacing.sm
            bottomPadding: TarvoSpacing.sm
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            text: Strings.tr("home_layout_description", Strings.revision)
            textStyle: TarvoType.bodyMedium
            color: TarvoColors.textSecondary
        }
    }

    HomeLayoutState {
        id: logic
        onMoved: (beltId, up) => Later.call(() => page.follow(beltId, up))
    }

    function follow(beltId, up) {
        for (let i = 0; i < belts.count; ++i) {
            const row = belts.itemAt(i) as HomeLayoutRow
            if (!row || row.objectName !== "belt_" + beltId) continue
            const same = up ? row.upButton : row.downButton
            const other = up ? row.downButton : row.upButton
            const target = same.enabled ? same : other
            target.forceActiveFocus()
            return
        }
    }

    Repeater {
        id: belts
        model: logic.belts
        delegate: HomeLayoutRow {
            // qmllint disable unqualified
            required property int index
            required property string beltId
            required property string labelKey
            required shown
            objectName: "belt_" + beltId
            label: Strings.tr(labelKey, Strings.revision)
            canUp: index > 0
            canDown: index < belts.count - 1
            first: index === 0
            onMovedUp: logic.moveUp(beltId)
            onMovedDown: logic.moveDown(beltId)
            onToggled: logic.toggle(beltId)
            // qmllint enable unqualified
        }
    }
    SettingsDivider {}
    SettingsTile {
        objectName: "homeLayoutReset"
        icon: "restart_alt"
        title: Strings.tr("reset_to_default", Strings.revision)
        subtitle: Strings.tr("reset_to_default_hint", Strings.revision)
        onSelect: logic.reset()
    }
}
