// The sources document: the built-in defaults, how a document replaces them, the stored copy
// restored at start, and a fetch against the service fake (kept as received; a 500 or a body that
// is no object leaves the state as it was; fetched at most once per 30 minutes).
#include "state/vod/RemoteSources.h"

#include "core/Preferences.h"
#include "fakes/FakeTarvonetService.h"
#include "state/StateTestUtil.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Text that does not parse to a JSON object becomes an empty object here, so fromJson() then sees
// a document that names nothing.
state::RemoteSources sourcesOf(const char* json) {
    return state::RemoteSources::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

} // namespace

TEST(RemoteSourcesDocument, DefaultsAndWhatADocumentReplaces) {
    const auto builtIn = state::RemoteSources::builtIn();
    EXPECT_FALSE(builtIn.on(u"usgs"_s));
    EXPECT_TRUE(builtIn.on(u"epic"_s));
    EXPECT_FALSE(builtIn.on(u"archive"_s));
    // The second argument is a fallback: this source has its own ttl of 480, so 999 is ignored.
    EXPECT_EQ(builtIn.ttlSeconds(u"goes"_s, 999), 480);
    EXPECT_TRUE(builtIn.on(u"no_such_source"_s));
    // With neither an entry nor a fallback from the caller, the ttl is 3600.
    EXPECT_EQ(builtIn.ttlSeconds(u"no_such_source"_s), 3600);
    EXPECT_EQ(builtIn.discover.value(u"cams"_s).order, 5);
    EXPECT_FALSE(builtIn.notice);

    // No usable sources: the built-in ones; the discover sections are the document's, even none.
    auto doc = sourcesOf(R"({"sources":{},"discover":{"space":{"on":false,"order":2}},"notice":"  "})");
    EXPECT_EQ(doc.sources, builtIn.sources);
    EXPECT_FALSE(doc.discoverOn(u"space"_s));
    EXPECT_TRUE(doc.discoverOn(u"earth_live"_s)) << "a section the document does not name";
    EXPECT_FALSE(doc.notice) << "blank";
    doc = sourcesOf(
        R"({"sources":{"epic":{"on":1},"cams":{"on":false},"goes":{"on":true,"ttl":2.5}},"notice":" Hi "})");
    EXPECT_TRUE(doc.on(u"epic"_s)) << "1 is no boolean: skipped, so unnamed, so on";
    EXPECT_FALSE(doc.sources.contains(u"epic"_s));
    EXPECT_FALSE(doc.on(u"cams"_s));
    // The bad ttl falls to the general 3600, not to the 480 that the built-in entry for this
    // source has.
    EXPECT_EQ(doc.ttlSeconds(u"goes"_s), 3600) << "a ttl that is not whole";
    EXPECT_TRUE(doc.on(u"usgs"_s)) << "the document's sources replace the defaults whole";
    EXPECT_TRUE(doc.discover.isEmpty()) << "no discover: every section on";
    EXPECT_EQ(doc.notice, u"Hi"_s);
}

TEST(RemoteSourcesFetching, TheStoredCopyFirstThenTheServicesKeptAsReceived) {
    FakeTarvonetService fake;
    StateFixture fx;
    // This source is off in the built-in set, so finding it on can only come from the stored text.
    // It is written before the provider is first read.
    fx.prefs->setValue(state::kRemoteSourcesPrefKey, uR"({"sources":{"archive":{"on":true,"ttl":60}}})"_s);
    auto& c = fx.container;
    EXPECT_TRUE(c.read(state::remoteSourcesProvider).on(u"archive"_s)) << "restored before any fetch";

    state::RemoteSourcesFetch fetch(c, fake.baseUrl());
    fake.answerAlways("sources", FakeResponse{500, "{}", "application/json"});
    await(fetch.refresh());
    EXPECT_TRUE(c.read(state::remoteSourcesProvider).on(u"archive"_s)) << "a 500 keeps the restored document";
    fake.answerAlways("sources", FakeResponse{200, "[1,2]", "application/json"});
    // This refresh follows the failed one with no wait. Neither a 500 nor a wrong body may start
    // the 30 minutes, or the good answer below would never be fetched.
    await(fetch.refresh());
    EXPECT_TRUE(c.read(state::remoteSourcesProvider).on(u"archive"_s)) << "not an object";

    fake.script("sources", {});
    fake.answerAlways("sources",
                      FakeResponse{200, R"({"sources":{"archive":{"on":false}} , "x":1})", "application/json"});
    await(fetch.refresh());
    EXPECT_FALSE(c.read(state::remoteSourcesProvider).on(u"archive"_s));
    // The space before the comma and the unknown "x" are there for this check: a copy written out
    // again from the parsed values would lose them.
    EXPECT_EQ(fx.prefs->value(state::kRemoteSourcesPrefKey)->toString(),
              uR"({"sources":{"archive":{"on":false}} , "x":1})"_s)
        << "the body exactly as received";
    // Compared with the count so far, so the check does not depend on how many requests the
    // earlier steps made.
    const auto asked = fake.log("sources").size();
    await(fetch.refresh());
    EXPECT_EQ(fake.log("sources").size(), asked) << "fresh for 30 minutes";
    EXPECT_EQ(fake.log("sources").back().verb, "GET");
}
