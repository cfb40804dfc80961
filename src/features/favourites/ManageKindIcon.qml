import QtQuick
import TarvoTV

// The icon of a kind on the manage pages: live TV, a film, a collection.
TarvoIcon {
    property string kind: "channel"
    name: kind === "movie" ? "movie" : kind === "series" ? "video_library" : "live_tv"
}
