import QtQuick
import TarvoTV

// The back arrow of a title page, styled like its action buttons: goes back one page (the page's
// pop guard may refuse).
TarvoFocusable {
    id: back
    objectName: "detailBack"

    borderRadius: 11
    Accessible.role: Accessible.Button
    Accessible.name: Strings.tr("back", Strings.revision)
    onSelect: {
        const nav = back.RootNavigator.navigator
        if (nav) nav.maybePop()
    }

    Item {
        implicitWidth: 42
        implicitHeight: 42
        Rectangle {
            x: 3
            y: 3
            width: 36
            height: 36
            radius: 8
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.3)
            color: Qt.rgba(TarvoColors.bgPrimary.r, TarvoColors.bgPrimary.g, TarvoColors.bgPrimary.b, 0.55)
            TarvoIcon {
                anchors.centerIn: parent
                name: "arrow_back"
                size: 20
                mirrorsRightToLeft: true
            }
        }
    }
}
