#pragma once

// Shared by the benchmarks that scroll posters: the loopback fake image server. Every address
// "/p/<n>.png" is its own request and answers with one of `variants` poster-like pictures.

#include "support/FakeHttpServer.h"
#include "widgets/artwork/ArtworkTestKit.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tarvo::bench {

// One server for the whole run (made on first use; stop it before the program ends).
inline test::FakeHttpServer& posterServer(int variants) {
    static test::FakeHttpServer* s = [variants] {
        auto* srv = new test::FakeHttpServer;
        auto pictures = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < variants; ++i)
            pictures->push_back(
                test::artwork::picturePng(300, 450, test::artwork::hueFor(i), test::artwork::hueFor(i + 5, 200, 80)));
        srv->routePrefix("/p/", [pictures](const test::RecordedRequest& r) {
            const int n = std::atoi(r.path.c_str() + 3);
            test::FakeResponse res;
            res.body = pictures->at(static_cast<std::size_t>(n) % pictures->size());
            res.contentType = "image/png";
            return res;
        });
        return srv;
    }();
    return *s;
}

} // namespace tarvo::bench
