import QtQuick
import TarvoTV
import TarvoTV.App

// The screen that holds the application after start-up.
Item {
    id: scaffold

    MainScaffoldState {
        id: shell
    }

    StyledText {
        anchors.centerIn: parent
        textStyle: TarvoType.titleLarge
        text: Strings.tr("home")
    }
}
