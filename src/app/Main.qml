import QtQuick
import QtQuick.Window

Window {
    id: root
    title: "TarvoTV"
    width: 1280
    height: 720
    visible: true
    color: "#0b1220"
}
