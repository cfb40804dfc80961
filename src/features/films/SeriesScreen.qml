import QtQuick
import TarvoTV.Films

// The Series tab of the main scaffold: the Movies tab over series.
VodTabScreen {
    objectName: "seriesScreen"
    series: true
}
