#include "core/Scrub.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct ScrubCase {
    const char* name;
    const char* input;
    const char* expected;
};

void PrintTo(const ScrubCase& c, std::ostream* os) { *os << c.name; }

const QString kOwn = QStringLiteral("tarvotv.example");

class ScrubTable : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubTable, Redacts) {
    const auto& c = GetParam();
    EXPECT_EQ(tarvo::scrubSecrets(QString::fromUtf8(c.input), kOwn), QString::fromUtf8(c.expected));
}

const ScrubCase kCases[] = {
    {"ProviderLoginInQuery", "GET http://provider.tv:8080/player_api.php?username=bob&password=s3cr3t failed",
     "GET http://provider.tv:8080/[redacted-path] failed"},
    {"OwnServiceKeepsPathLosesValues", "https://api.tarvotv.example/api/sync.php?username=bob&password=s3cr3t&x=1",
     "https://api.tarvotv.example/api/sync.php?username=[redacted]&password=[redacted]&x=1"},
    {"OwnServiceDeviceKeyAndToken", "https://api.tarvotv.example/api/p.php?device_key=abc123&token=zz9",
     "https://api.tarvotv.example/api/p.php?device_key=[redacted]&token=[redacted]"},
    {"StreamAddressWithPort", "open http://line.example.net:25461/live/bob/s3cr3t/1234.ts",
     "open http://line.example.net:25461/[redacted-path]"},
    {"BarePathMovie", "file /movie/bob/s3cr3t/99.mkv missing", "file /movie/[redacted]/[redacted]/99.mkv missing"},
    {"BarePathSeries", "/series/u/p/7.mp4", "/series/[redacted]/[redacted]/7.mp4"},
    {"AddressWithoutPath", "see http://provider.tv:8080 now", "see http://provider.tv:8080 now"},
    {"LoginBeforeHost", "http://bob:s3cr3t@provider.tv/get.php", "http://[redacted]@provider.tv/[redacted-path]"},
    {"LoginBeforeHostNoPath", "http://bob:s3cr3t@provider.tv", "http://[redacted]@provider.tv"},
    {"LoginBeforeOwnHost", "https://bob:pw@api.tarvotv.example/api/crash.php",
     "https://[redacted]@api.tarvotv.example/api/crash.php"},
    // The login part must not make a foreign host look like ours.
    {"OwnDomainOnlyInLogin", "http://api.tarvotv.example@evil.tv/live/a/b/1.ts",
     "http://[redacted]@evil.tv/[redacted-path]"},
    // Our domain counts only as the whole host or a dot-separated suffix of it.
    {"OwnDomainAsPrefixOfForeignHost", "http://api.tarvotv.example.evil.tv/user/pass/1.ts",
     "http://api.tarvotv.example.evil.tv/[redacted-path]"},
    {"OwnDomainGluedToForeignLabel", "http://eviltarvotv.example/live/a/b/1.ts",
     "http://eviltarvotv.example/[redacted-path]"},
    {"OwnDomainInForeignPath", "http://evil.tv/tarvotv.example/a/b", "http://evil.tv/[redacted-path]"},
    {"OwnBareDomainWithPort", "https://tarvotv.example:8443/api/x.php?token=t",
     "https://tarvotv.example:8443/api/x.php?token=[redacted]"},
    {"OwnHostUpperCase", "HTTPS://API.TarvoTV.Example/api/sync.php?username=bob",
     "HTTPS://API.TarvoTV.Example/api/sync.php?username=[redacted]"},
    {"UpperCaseSchemeForeign", "HTTP://provider.tv/get.php?x=1", "HTTP://provider.tv/[redacted-path]"},
    {"UpperCaseLoginBeforeHost", "Http://bob:s3cr3t@Provider.TV/x", "Http://[redacted]@Provider.TV/[redacted-path]"},
    {"PathStopsAtQuoteBracketComma", "(\"http://p.tv/a/b\", [http://q.tv/c], http://r.tv/d)",
     "(\"http://p.tv/[redacted-path]\", [http://q.tv/[redacted-path]], http://r.tv/[redacted-path])"},
    {"LooseQueryValues", "username=bob password=pa&ss token=t",
     "username=[redacted] password=[redacted]&ss token=[redacted]"},
    {"TwoAddresses", "http://a.tv/x then https://b.tv/y?z",
     "http://a.tv/[redacted-path] then https://b.tv/[redacted-path]"},
    {"NothingToScrub", "plain text with no secrets", "plain text with no secrets"},
    // Stream paths of every kind, in any case, with or without a scheme and host.
    {"BarePathTimeshift", "/timeshift/bob/s3cr3t/60/2026-01-01:10-00/7.ts",
     "/timeshift/[redacted]/[redacted]/60/2026-01-01:10-00/7.ts"},
    {"HostWithoutScheme", "provider.tv:8080/live/bob/s3cr3t/1.ts", "provider.tv:8080/live/[redacted]/[redacted]/1.ts"},
    {"UpperCasePath", "/LIVE/bob/s3cr3t/1.ts and /Movie/bob/s3cr3t/2.mkv",
     "/LIVE/[redacted]/[redacted]/1.ts and /Movie/[redacted]/[redacted]/2.mkv"},
    // Stream schemes carry a login before the host as well as secrets in the path.
    {"RtmpLogin", "rtmp://bob:s3cr3t@cdn.tv/app/streamkey", "rtmp://[redacted]@cdn.tv/[redacted-path]"},
    {"RtspLogin", "RTSP://bob:s3cr3t@cam.tv:554/h264", "RTSP://[redacted]@cam.tv:554/[redacted-path]"},
    {"UdpLogin", "udp://bob:s3cr3t@239.0.0.1:1234", "udp://[redacted]@239.0.0.1:1234"},
    {"UdpMulticastWithoutLogin", "udp://@239.0.0.1:1234", "udp://@239.0.0.1:1234"},
    // Addresses quoted inside JSON have their slashes escaped.
    {"JsonEscapedAddress", R"({"url":"http:\/\/provider.tv\/live\/bob\/s3cr3t\/1.ts"})",
     R"({"url":"http:\/\/provider.tv/[redacted-path]"})"},
    {"JsonEscapedBarePath", R"("\/movie\/bob\/s3cr3t\/9.mp4")", R"("/movie/[redacted]/[redacted]/9.mp4")"},
    {"CapitalisedNames", "Username=bob&Password=s3cr3t PASSWORD=x",
     "Username=[redacted]&Password=[redacted] PASSWORD=[redacted]"},
    {"KeyValues", "api_key=k1&device_key=k2&key=k3&monkey=banana",
     "api_key=[redacted]&device_key=[redacted]&key=[redacted]&monkey=banana"},
};

INSTANTIATE_TEST_SUITE_P(Scrub, ScrubTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scrub, ServiceDomainComesFromBuildAddress) {
    // The default build points at api.tarvotv.example; the own-service rule keys on its domain.
    EXPECT_FALSE(tarvo::serviceDomain().isEmpty());
    const QString own = QStringLiteral("https://api.") + tarvo::serviceDomain() + QStringLiteral("/api/x.php?token=t");
    EXPECT_EQ(tarvo::scrubSecrets(own),
              QStringLiteral("https://api.") + tarvo::serviceDomain() + QStringLiteral("/api/x.php?token=[redacted]"));
}

} // namespace
