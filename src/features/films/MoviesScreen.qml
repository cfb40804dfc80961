import QtQuick
import TarvoTV.Films

// The Movies tab of the main scaffold.
VodTabScreen {
    objectName: "moviesScreen"
    series: false
}
