/*
 * Exercises the manifest Provider end to end against local HTTP servers: New with its address and
 * client defaults, Check turning a served JSON manifest into an UpdateRelease or an error, and
 * Download streaming the artifact into a ByteSink. Check fetches the manifest at the provider's
 * address and picks the entry named platform-architecture from the request. Download does not need
 * that address, because it fetches the URL that Check stores in release metadata, so download
 * tests build releases by hand with releaseAt. Timeouts and cancellation are driven by a Gate that
 * holds a server handler in the middle of a response.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "manifest/provider.h"
#include "test_server.h"

namespace keldran::manifest {
namespace {

using common::Status;
using nlohmann::json;
using testing_support::Gate;
using testing_support::TestServer;
using update::CancelSource;
using update::Context;
using update::UpdateCheckRequest;
using update::UpdateRelease;

// Sixty-four hex digits in upper case; Check decodes them to 32 bytes, the first of which is 0x9f.
constexpr const char* kDigest = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

// Running version 0.5.1 on linux and amd64, so Check looks up the platform key linux-amd64.
const UpdateCheckRequest kRequest{"0.5.1", "linux", "amd64"};

json artifact(const std::string& url, const std::string& sha256 = kDigest, std::int64_t size = 0) {
  return {{"url", url}, {"sha256", sha256}, {"size", size}};
}

// Serves `body` as the manifest with the given status.
std::unique_ptr<TestServer> manifestServer(std::string body, int status = 200) {
  // The body and status are copied into both lambdas because the handler runs on the server's
  // thread for as long as the server lives.
  return std::make_unique<TestServer>([body = std::move(body), status](httplib::Server& server) {
    server.Get("/update/latest.json", [body, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
  });
}

std::shared_ptr<Provider> providerFor(const TestServer& server,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  // A client of the test's own replaces the default one so that the timeout can vary.
  return New({server.url("/update/latest.json"), std::make_shared<const http::Client>(http::ClientOptions{timeout})});
}

struct CheckCase {
  const char* name;
  const char* version;
  bool offers;
};

// Prints the version under test when a case fails.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.version; }

class CheckByVersion : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckByVersion, OffersOnlyNewerVersions) {
  const auto& c = GetParam();
  // Without a platform entry: a version that is not newer must not look at platforms.
  auto server = manifestServer(json{{"version", c.version}, {"platforms", json::object()}}.dump());
  // A newer version fails for lack of a linux-amd64 entry, while one that is not newer returns an
  // empty result; the two outcomes are told apart this way.
  const auto result = providerFor(*server)->Check({}, kRequest);
  if (c.offers) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "manifest: no release for linux-amd64");
  } else {
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_FALSE(result.value().has_value());
  }
}

// leading_blank is not offered because the compared text keeps its blank, so ' 0.6.0' fails to
// parse and ranks below 0.5.1; leading_zero fails the same way, and 0.5.1+build.7 equals the
// running version.
INSTANTIATE_TEST_SUITE_P(Table, CheckByVersion,
                         ::testing::Values(CheckCase{"same_with_v", "v0.5.1", false}, CheckCase{"patch", "0.5.2", true},
                                           CheckCase{"minor_with_v", "v0.6.0", true}, CheckCase{"short", "0.6", true},
                                           CheckCase{"prerelease_of_current", "0.5.1-rc.1", false},
                                           CheckCase{"prerelease_of_next", "0.6.0-beta", true},
                                           CheckCase{"build_metadata", "0.5.1+build.7", false},
                                           CheckCase{"leading_blank", " 0.6.0", false},
                                           CheckCase{"leading_zero", "0.06.0", false},
                                           CheckCase{"older", "0.4.9", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProviderCheck, DescribesTheReleaseForThePlatform) {
  // Only linux-amd64 is read; the darwin entry is ignored.
  const json manifest = {{"version", "v0.6.0"},
                         {"release_date", "2024-03-09"},
                         {"notes", "Faster charts"},
                         {"mandatory", true},
                         {"platforms",
                          {{"linux-amd64", artifact(" https://dl.example/downloads/app.zip ", kDigest, 1234)},
                           {"darwin-arm64", artifact("https://dl.example/other.exe")}}}};
  auto server = manifestServer(manifest.dump());
  const auto result = providerFor(*server)->Check({}, kRequest);
  ASSERT_TRUE(result.ok()) << result.error().message;
  ASSERT_TRUE(result.value().has_value());
  const UpdateRelease& release = *result.value();
  // The reported version drops the leading v.
  EXPECT_EQ(release.version, "0.6.0");
  EXPECT_EQ(release.notes, "Faster charts");
  EXPECT_EQ(release.publishedAt, std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year(2024) / 3 / 9)));
  // The file name is the text after the last slash, trailing blank included, and that blank keeps
  // it from matching .zip, so the type falls back.
  EXPECT_EQ(release.artifact.fileName, "app.zip ");
  EXPECT_EQ(release.artifact.mediaType, "application/octet-stream");
  EXPECT_EQ(release.artifact.size, 1234);
  EXPECT_EQ(release.artifact.platform, "linux");
  EXPECT_EQ(release.artifact.architecture, "amd64");
  ASSERT_TRUE(release.verification.has_value());
  EXPECT_EQ(release.verification->digestAlgorithm, "sha256");
  // The upper-case digest decodes into 32 bytes.
  ASSERT_EQ(release.verification->digest.size(), 32u);
  EXPECT_EQ(release.verification->digest.front(), std::byte{0x9f});
  EXPECT_TRUE(release.verification->signature.empty());
  // Exactly two metadata entries: the download URL, kept untrimmed, and the mandatory flag.
  EXPECT_EQ(release.metadata.size(), 2u);
  EXPECT_EQ(std::get<std::string>(release.metadata.at("manifest.download.url")),
            " https://dl.example/downloads/app.zip ");
  EXPECT_EQ(std::get<bool>(release.metadata.at("manifest.mandatory")), true);
  EXPECT_TRUE(release.channel.empty());
  EXPECT_TRUE(release.name.empty());
}

TEST(ProviderCheck, NamesTheFileAfterTheAddressAndTypesIt) {
  // A trailing slash is dropped before the last part is taken; a query string stays in the name
  // and hides the extension; an address with no usable last part falls back to keldra-desktop.exe.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"https://dl.example/downloads/app.zip", "app.zip", "application/zip"},
      {"https://dl.example/downloads/KELDRAN.EXE", "KELDRAN.EXE", "application/vnd.microsoft.portable-executable"},
      {"https://dl.example/downloads/app.tar.gz/", "app.tar.gz", "application/octet-stream"},
      {"https://dl.example/x.zip?sig=1", "x.zip?sig=1", "application/octet-stream"},
      {"///", "keldra-desktop.exe", "application/vnd.microsoft.portable-executable"},
      {".", "keldra-desktop.exe", "application/vnd.microsoft.portable-executable"},
  };
  for (const auto& [url, fileName, mediaType] : cases) {
    auto server = manifestServer(json{{"version", "0.6.0"}, {"platforms", {{"linux-amd64", artifact(url)}}}}.dump());
    const auto result = providerFor(*server)->Check({}, kRequest);
    ASSERT_TRUE(result.ok() && result.value().has_value()) << url;
    EXPECT_EQ(result.value()->artifact.fileName, fileName) << url;
    EXPECT_EQ(result.value()->artifact.mediaType, mediaType) << url;
  }
}

TEST(ProviderCheck, ReleaseDatesThatCannotBeReadLeaveNoInstant) {
  // An unreadable date is not an error: the release is still offered, just without publishedAt.
  for (const char* date : {"2024-3-9", "09.03.2024", ""}) {
    auto server = manifestServer(
        json{{"version", "0.6.0"}, {"release_date", date}, {"platforms", {{"linux-amd64", artifact("u/a")}}}}.dump());
    const auto result = providerFor(*server)->Check({}, kRequest);
    ASSERT_TRUE(result.ok() && result.value().has_value()) << date;
    EXPECT_FALSE(result.value()->publishedAt.has_value()) << date;
  }
}

TEST(ProviderCheck, ReportsEveryManifestFailure) {
  struct Case {
    std::string body;
    int status;
    std::string message;  // "@" stands for the manifest address
    std::string cause;    // the wrapped error's text, empty when nothing is wrapped
  };
  const json newer = {{"version", "0.6.0"}};
  // Adds a linux-amd64 entry to a newer manifest so that the checks after the version comparison
  // are reached.
  const auto withEntry = [&](json entry) {
    json manifest = newer;
    manifest["platforms"]["linux-amd64"] = std::move(entry);
    return manifest.dump();
  };
  // A non-200 status fails, even 204 and 304, with the reason phrase in the message. A blank
  // version counts as missing, a blank or absent url or sha256 is caught per platform, and only
  // decode and digest failures wrap a cause.
  const Case cases[] = {
      {"{}", 404, "manifest: GET @: 404 Not Found", ""},
      {"", 204, "manifest: GET @: 204 No Content", ""},
      {"{}", 304, "manifest: GET @: 304 Not Modified", ""},
      {"{}", 500, "manifest: GET @: 500 Internal Server Error", ""},
      {"not json", 200, "manifest: decode: ", "syntax error"},
      {"[]", 200, "manifest: decode: expected a JSON object, got array", "expected a JSON object, got array"},
      {R"({"version":"  "})", 200, "manifest: missing version", ""},
      {"{}", 200, "manifest: missing version", ""},
      {newer.dump(), 200, "manifest: no release for linux-amd64", ""},
      {withEntry(artifact("  ")), 200, "manifest: empty download url for linux-amd64", ""},
      {withEntry({{"sha256", kDigest}}), 200, "manifest: empty download url for linux-amd64", ""},
      {withEntry(artifact("https://x/a", "")), 200, "manifest: invalid sha256 for linux-amd64: empty digest",
       "empty digest"},
      {withEntry({{"url", "https://x/a"}}), 200, "manifest: invalid sha256 for linux-amd64: empty digest",
       "empty digest"},
      {withEntry(artifact("https://x/a", "xyz")), 200,
       "manifest: invalid sha256 for linux-amd64: invalid hexadecimal digit x", "invalid hexadecimal digit x"},
  };
  for (const auto& c : cases) {
    auto server = manifestServer(c.body, c.status);
    const auto address = server->url("/update/latest.json");
    const auto result = providerFor(*server)->Check({}, kRequest);
    ASSERT_FALSE(result.ok()) << c.body;
    std::string expected = c.message;
    // Only the first @ is replaced; each template holds at most one.
    if (const auto at = expected.find('@'); at != std::string::npos) {
      expected.replace(at, 1, address);
    }
    // A prefix match, because a message that wraps a cause may go on with the cause's text, as the
    // decode cases show.
    EXPECT_TRUE(result.error().message.starts_with(expected)) << result.error().message;
    if (c.cause.empty()) {
      EXPECT_EQ(result.error().cause.get(), nullptr) << c.body;
    } else {
      ASSERT_NE(result.error().cause.get(), nullptr) << c.body;
      EXPECT_NE(result.error().cause->message.find(c.cause), std::string::npos) << c.body;
    }
  }
}

TEST(ProviderCheck, RefusesOversizedManifests) {
  // A body of just over 2 MiB is refused while decoding, not by the HTTP layer.
  auto server = manifestServer(R"({"version":"0.6.0","notes":")" + std::string(2 * 1024 * 1024, 'x') + "\"}");
  const auto result = providerFor(*server)->Check({}, kRequest);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().message.starts_with("manifest: decode: ")) << result.error().message;
}

TEST(ProviderCheck, UnreachableServerComesBackAsTheClientsError) {
  int port = 0;
  {
    TestServer closed([](httplib::Server&) {});
    port = std::stoi(closed.url("").substr(std::string("http://127.0.0.1:").size()));
  }
  // With a null client the provider builds its default one; the connection failure comes back as
  // the client's own error, not under the manifest prefix.
  const auto provider = New({"http://127.0.0.1:" + std::to_string(port) + "/update/latest.json", nullptr});
  const auto result = provider->Check({}, kRequest);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().message.starts_with("http: GET ")) << result.error().message;
}

// The address a provider asks for its manifest, as the error of a check cancelled before
// any connection names it.
std::string addressAsked(const Provider& provider) {
  // Cancelling first makes Check fail before connecting, and its error embeds the exact address it
  // would have used.
  CancelSource cancel;
  cancel.cancel();
  const auto result = provider.Check(cancel.context(), kRequest);
  const std::string prefix = "http: GET ";
  const std::string suffix = ": request cancelled";
  if (result.ok() || !result.error().message.starts_with(prefix) || !result.error().message.ends_with(suffix)) {
    // A marker that cannot equal an address, so an unexpected result shows up as a mismatch.
    return "<not a cancelled request>";
  }
  const auto& message = result.error().message;
  // Cuts the address out from between the fixed prefix and suffix.
  return message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
}

TEST(ProviderNew, TrimsTheAddressAndFallsBackToTheDefaults) {
  // Blanks and a newline around the address are trimmed; a blank address falls back to
  // kDefaultManifestURL.
  EXPECT_EQ(addressAsked(*New({"  http://example.test/m.json \n", nullptr})), "http://example.test/m.json");
  for (const char* blank : {"", "   "}) {
    EXPECT_EQ(addressAsked(*New({blank, nullptr})), std::string(kDefaultManifestURL)) << '"' << blank << '"';
  }
  EXPECT_TRUE(std::string(kDefaultManifestURL).ends_with("/update/latest.json"));

  // Without a client of the caller's own, a default one speaks to the host.
  auto server = manifestServer(R"({"version":"0.5.1"})");
  // The padded address reaches the server only if it is trimmed; 0.5.1 equals the running version,
  // so nothing is offered.
  const auto check = New({" " + server->url("/update/latest.json") + " ", nullptr})->Check({}, kRequest);
  ASSERT_TRUE(check.ok()) << check.error().message;
  EXPECT_FALSE(check.value().has_value());
  // That default client is made with the default options: a 30-second limit.
  EXPECT_EQ(http::ClientOptions{}.timeout, std::chrono::seconds(30));
  // The provider's name is manifest even with the default address.
  EXPECT_EQ(New({"", nullptr})->Name(), "manifest");
}

// Collects what a download streams and the progress reported.
class RecordingSink final : public update::ByteSink {
 public:
  Status write(std::span<const std::byte> bytes) override {
    // Records the biggest single write so tests can check the chunk size the download hands over.
    largestWrite = std::max(largestWrite, bytes.size());
    data.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A failAfter of 0 means never fail; otherwise the chunk that crosses the limit is kept in
    // data before the error is returned.
    if (failAfter != 0 && data.size() >= failAfter) {
      return common::Error{"disk full", nullptr};
    }
    return {};
  }
  std::string data;
  std::size_t largestWrite = 0;
  std::size_t failAfter = 0;
};

// Only what Download reads: the URL in metadata and artifact.size as a known total, where 0 means
// unknown.
UpdateRelease releaseAt(const std::string& url, std::int64_t size = 0) {
  UpdateRelease release;
  release.artifact.size = size;
  release.metadata = {{"manifest.download.url", url}, {"manifest.mandatory", false}};
  return release;
}

std::string payload(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // Bytes without short repeats, for example 7, 138 and 18 for i = 0, 1, 2, so most lost or
    // reordered chunks change the data.
    bytes[i] = static_cast<char>((i * 131 + 7) % 251);
  }
  return bytes;
}

std::unique_ptr<TestServer> fileServer(const std::string& bytes) {
  // /sized sends a Content-Length header; /chunked uses chunked transfer in 10000-byte pieces and
  // sends no length; /missing answers 404 with an empty body.
  return std::make_unique<TestServer>([bytes](httplib::Server& server) {
    server.Get("/sized", [bytes](const httplib::Request&, httplib::Response& res) {
      res.set_content(bytes, "application/octet-stream");
    });
    server.Get("/chunked", [bytes](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [bytes](size_t, httplib::DataSink& sink) {
        for (std::size_t at = 0; at < bytes.size(); at += 10000) {
          sink.write(bytes.data() + at, std::min<std::size_t>(10000, bytes.size() - at));
        }
        sink.done();
        return true;
      });
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  });
}

TEST(ProviderDownload, StreamsTheFileWithProgressAgainstTheBestKnownTotal) {
  // 204817 bytes is not a multiple of 10000 or 32 KiB, so the last piece is a short one.
  const std::string bytes = payload(200 * 1024 + 17);
  auto server = fileServer(bytes);
  const auto provider = New({"unused", nullptr});
  struct Case {
    const char* path;
    std::int64_t artifactSize;
    std::int64_t expectedTotal;
  };
  const auto length = static_cast<std::int64_t>(bytes.size());
  // The total reported is artifact.size when it is non-zero, even when it disagrees with the
  // server, as 999 shows; otherwise it is Content-Length; with neither, as for /chunked with size
  // 0, it is 0.
  for (const Case& c : {Case{"/sized", length, length}, Case{"/sized", 0, length}, Case{"/sized", 999, 999},
                        Case{"/chunked", 0, 0}, Case{"/chunked", length, length}}) {
    RecordingSink sink;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    const auto status =
        provider->Download({}, releaseAt(server->url(c.path), c.artifactSize), sink,
                           [&](std::int64_t written, std::int64_t total) { progress.emplace_back(written, total); });
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(sink.data, bytes) << c.path;
    // Writes reach the sink in pieces of at most 32 KiB, whatever the server's chunking.
    EXPECT_LE(sink.largestWrite, 32u * 1024u) << c.path;
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, length) << c.path;
    for (std::size_t i = 0; i < progress.size(); ++i) {
      EXPECT_EQ(progress[i].second, c.expectedTotal) << c.path;
      // Each callback reports more bytes than the one before.
      EXPECT_TRUE(i == 0 || progress[i].first > progress[i - 1].first);
    }
  }
}

TEST(ProviderDownload, WorksWithoutAProgressCallback) {
  const std::string bytes = payload(70000);
  auto server = fileServer(bytes);
  RecordingSink sink;
  // An empty callback is skipped rather than called.
  ASSERT_TRUE(New({"unused", nullptr})->Download({}, releaseAt(server->url("/sized")), sink, {}).ok());
  EXPECT_EQ(sink.data, bytes);
}

TEST(ProviderDownload, ReportsEveryDownloadFailure) {
  auto server = fileServer(payload(100000));
  const auto provider = New({"unused", nullptr});
  UpdateRelease textless = releaseAt("");
  // A download URL stored as a number is treated like a missing one.
  textless.metadata["manifest.download.url"] = std::int64_t{7};
  UpdateRelease without = releaseAt("");
  without.metadata.erase("manifest.download.url");
  // The messages show the order of checks: metadata absent, then the URL key missing, not a string
  // or empty, then the HTTP status; the sink stays untouched in every case.
  const std::pair<UpdateRelease, std::string> cases[] = {
      {UpdateRelease{}, "manifest: release missing metadata"},
      {without, "manifest: release metadata missing download URL"},
      {textless, "manifest: release metadata missing download URL"},
      {releaseAt(""), "manifest: release metadata missing download URL"},
      {releaseAt(server->url("/missing")), "manifest: download " + server->url("/missing") + ": 404 Not Found"},
  };
  for (const auto& [release, message] : cases) {
    RecordingSink sink;
    const auto status = provider->Download({}, release, sink, {});
    ASSERT_FALSE(status.ok()) << message;
    EXPECT_EQ(status.error().message, message);
    EXPECT_TRUE(sink.data.empty());
  }
}

TEST(ProviderDownload, ASinkFailureEndsTheDownloadWithTheSinksError) {
  auto server = fileServer(payload(300000));
  RecordingSink sink;
  // The sink fails once it holds 50000 of 300000 bytes; its error comes back verbatim, with no
  // manifest or http prefix, and the transfer stops short.
  sink.failAfter = 50000;
  const auto status = New({"unused", nullptr})->Download({}, releaseAt(server->url("/sized")), sink, {});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "disk full");
  EXPECT_LT(sink.data.size(), 300000u);
}

// A server that sends a first piece of the file and then stalls until released.
std::unique_ptr<TestServer> stallingServer(Gate& gate) {
  // The gate is captured by reference, so it must outlive the server; the tests declare it first,
  // so it is destroyed last.
  return std::make_unique<TestServer>([&gate](httplib::Server& server) {
    server.Get("/slow", [&gate](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [&gate](size_t, httplib::DataSink& sink) {
        // After five bytes the handler signals arrival and blocks until the test opens the gate,
        // so the client sees a connection that stays open and silent.
        sink.write("first", 5);
        gate.arrive();
        gate.waitUntilOpen();
        sink.done();
        return true;
      });
    });
  });
}

TEST(ProviderDownload, ASlowServerTripsTheClientsTimeLimit) {
  Gate gate;
  auto server = stallingServer(gate);
  const auto provider =
      New({"unused", std::make_shared<const http::Client>(http::ClientOptions{std::chrono::milliseconds(300)})});
  RecordingSink sink;
  const auto status = provider->Download({}, releaseAt(server->url("/slow")), sink, {});
  // Opening the gate only after Download returns keeps the server stalled for the whole transfer
  // and frees the handler before the server is torn down.
  gate.open();
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)), std::string::npos)
      << status.error().message;
  // Bytes received before the limit ends the transfer still reach the sink.
  EXPECT_EQ(sink.data, "first");
}

TEST(ProviderDownload, CancellingTheContextAbortsTheTransferInFlight) {
  Gate gate;
  auto server = stallingServer(gate);
  CancelSource cancel;
  // Cancels only once the server has sent its first piece, so the cancellation hits a transfer in
  // flight and not one yet to start.
  std::thread canceller([&] {
    gate.waitForArrival();
    cancel.cancel();
  });
  RecordingSink sink;
  const auto status = New({"unused", nullptr})->Download(cancel.context(), releaseAt(server->url("/slow")), sink, {});
  gate.open();
  // The canceller must be joined before cancel and gate go out of scope.
  canceller.join();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "http: GET " + server->url("/slow") + ": request cancelled");
}

TEST(ProviderCheck, AnAlreadyCancelledContextSendsNothing) {
  // Atomic because the handler runs on the server's thread.
  std::atomic<int> requests = 0;
  TestServer server([&](httplib::Server& s) {
    s.Get("/update/latest.json", [&](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content("{}", "application/json");
    });
  });
  CancelSource cancel;
  cancel.cancel();
  const auto result = providerFor(server)->Check(cancel.context(), kRequest);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().message.ends_with("request cancelled"));
  // No request reached the server: a context cancelled beforehand stops Check before it connects.
  EXPECT_EQ(requests.load(), 0);
}

}  // namespace
}  // namespace keldran::manifest
