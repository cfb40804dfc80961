#pragma once

// A second, inactive playlist "p2" served by a loopback panel next to the fake catalogue of the
// active "p1": its live categories are "1" News and "2" Night XXX (channels 1, 5, 9 and 2, 6, 10).

#include "fakes/FakeXtreamPanel.h"
#include "state/CatalogueTestUtil.h"
#include "state/FakePlaylistAccess.h"

namespace tarvo::test {

struct OtherPlaylistPanel {
    FakeXtreamPanel panel;
    FakePlaylistAccess access;

    explicit OtherPlaylistPanel(CatalogueFixture& f) {
        panel.setCredentials("user", "pass"); // what the fake access logs in with
        panel.addFault("get_live_categories",
                       PanelFault::withBody(R"([{"category_id":"1","category_name":"News","parent_id":0},)"
                                            R"({"category_id":"2","category_name":"Night XXX","parent_id":0}])"));
        f.fx.setPlaylists(
            {playlistRow(QStringLiteral("p1"), true), playlistRow(QStringLiteral("p2"), false, panel.base())});
        f.fx.container.overrideWith(state::playlistAccessProvider, [this](state::Ref&) {
            return std::shared_ptr<state::PlaylistAccess>(&access, [](state::PlaylistAccess*) {});
        });
    }
};

} // namespace tarvo::test
