import QtQuick
import TarvoTV
import TarvoTV.Search

// The search field of the remote: the kit's TV search field over the screen's text, editing with
// the on-screen keyboard (or the device keyboard's dialog) and submitting when editing ends.
FocusScope {
    id: box

    required property SearchScreenState logic
    // function() -> bool: Down from the field while there is a query.
    property var downHandler: null
    readonly property Item focusTarget: field.button

    TvSearchField {
        id: field
        anchors.fill: parent
        focus: true
        controller: box.logic.field
        hint: Strings.tr("search_hint", Strings.revision)
        downHandler: box.logic.hasQuery ? box.downHandler : null
        onChanged: (text) => box.logic.textEdited(text)
        onSubmitted: (text) => box.logic.submit(text)
    }
}
