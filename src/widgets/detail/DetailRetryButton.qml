import QtQuick
import TarvoTV

// The try-again button of a title page's error body; it takes the focus when shown.
DetailAction {
    // function(): the retry
    required property var retryAction

    objectName: "detailRetry"
    primary: true
    autofocus: true
    icon: "refresh"
    label: Strings.tr("try_again", Strings.revision)
    action: retryAction
}
