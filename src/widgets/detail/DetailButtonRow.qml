import QtQuick
import TarvoTV

// The wrapping row of a title page's buttons (the action bar's and the extras row's): it takes
// no focus itself, and on the wide layout Right on its last control goes nowhere instead of
// leaving the row.
Flow {
    id: row

    property real screenWidth: 0

    spacing: 4
    Keys.onRightPressed: (event) => {
        event.accepted = DetailKit.isWide(row.screenWidth) && DetailKit.consumesRight(row, row.Window.activeFocusItem)
    }
}
