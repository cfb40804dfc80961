import QtQuick
import TarvoTV
import TarvoTV.Friends

// The spinner over a share's lookup: a tap outside leaves it, Back closes it.
FocusScope {
    id: dlg
    objectName: "shareSpinner"

    required property ShareSpinnerState spinner

    function close() {
        const nav = dlg.RootNavigator.navigator
        if (!nav) return
        if (nav.currentPage === dlg) nav.pop()
        else nav.remove(dlg)
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    focus: true

    Connections {
        target: dlg.spinner
        function onCloseRequested() { dlg.close() }
    }

    MouseArea {
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: TarvoColors.scrim }
    }
    ManageSpinner { anchors.centerIn: parent }
}
