import QtQuick
import TarvoTV
import TarvoTV.Sports

// Belt loads this file's delegate in its own context, which Qt 6.4 refuses for bound components,
// so the file stays unbound.
// qmllint disable unqualified

// Sport on demand: the first 20 films of the playlist's sport categories; a poster plays its
// film in the program's player. Absent without films or outside "For you".
Belt {
    id: belt

    required property SportsHubState hub

    objectName: "sportsFilms"
    visible: hub.selected === 0 && hub.filmCount > 0
    height: visible ? implicitHeight : 0
    title: Strings.tr("sport_on_demand", Strings.revision)
    model: hub.films
    itemHeight: 245
    itemGap: 12
    // The tile ends the row; the matched categories have no page of their own here.
    viewAllAction: () => {}
    itemDelegate: PosterCard {
        property var row: ({})
        objectName: "sportsFilm_" + (row?.source ?? -1)
        width: 130
        height: 245
        title: row?.title ?? ""
        posterUrl: row?.poster ?? ""
        onSelect: belt.hub.playFilm(row?.source ?? -1)
    }
}
