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
