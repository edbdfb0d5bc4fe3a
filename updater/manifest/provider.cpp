/*
 * Implements the manifest-backed update provider. Check fetches the manifest through
 * ManifestReader, which accepts only status 200 and bodies up to 1 MiB. It decodes the document,
 * compares versions, looks up the "platform-architecture" entry and decodes its digest. It returns
 * an UpdateRelease whose metadata carries the download URL and the mandatory flag. Download reads
 * that URL back from the metadata and streams the file through DownloadReader into the caller's
 * sink, reporting progress. The provider holds only its completed Config, fixed in the
 * constructor.
 */
#include "provider.h"

#include "common/text.h"
#include "filetype.h"
#include "sha256_text.h"
#include "version.h"

namespace keldran::manifest {

const char* const kDefaultManifestURL = KELDRAN_DEFAULT_MANIFEST_URL;

namespace {

using common::Error;
using common::Result;
using common::Status;
using common::trimSpace;
using update::ByteSink;
using update::Context;
using update::DownloadProgress;
using update::UpdateCheckRequest;
using update::UpdateRelease;

// Used when the download URL ends in no usable file name.
constexpr std::string_view kFallbackFileName = "keldra-desktop.exe";
constexpr std::size_t kMaxManifestBytes = 1024 * 1024;
// Metadata keys written by describeRelease and read back by Download; the two must stay the same.
constexpr const char* kDownloadUrlKey = "manifest.download.url";
constexpr const char* kMandatoryKey = "manifest.mandatory";

// Collects the manifest reply, refusing any status but 200 and oversized bodies.
class ManifestReader final : public http::ResponseReader {
 public:
  // Keeps a reference to the URL, so the string must outlive the reader. In fetchManifest it is
  // the provider's own config_.
  explicit ManifestReader(const std::string& url) : url_(url) {}

  Status onHead(const http::ResponseHead& head) override {
    if (head.status != 200) {
      return Error("manifest: GET " + url_ + ": " + head.statusLine);
    }
    return {};
  }

  Status onBody(std::span<const std::byte> bytes) override {
    // Checked before appending, so the kept body never exceeds the limit: a body of exactly 1 MiB
    // passes, one byte more fails.
    if (body_.size() + bytes.size() > kMaxManifestBytes) {
      return Error::wrap("manifest: decode",
                         Error("document larger than " + std::to_string(kMaxManifestBytes) + " bytes"));
    }
    body_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {};
  }

  const std::string& body() const { return body_; }

 private:
  const std::string& url_;
  std::string body_;
};

// Streams a release file to the sink, reporting progress after every piece.
class DownloadReader final : public http::ResponseReader {
 public:
  DownloadReader(const std::string& url, std::int64_t artifactSize, ByteSink& sink, const DownloadProgress& progress)
      : url_(url), total_(artifactSize), sink_(sink), progress_(progress) {}

  // The manifest's size wins. Content-Length is used only when the manifest gave 0, and if neither
  // is known the reported total stays 0.
  Status onHead(const http::ResponseHead& head) override {
    if (head.status != 200) {
      return Error("manifest: download " + url_ + ": " + head.statusLine);
    }
    if (total_ == 0 && head.contentLength > 0) {
      total_ = head.contentLength;
    }
    return {};
  }

  // A sink error is returned unchanged and ends the transfer. Progress gets running totals: an 80
  // KiB body reports 32768, 65536 and then 81920 bytes.
  Status onBody(std::span<const std::byte> bytes) override {
    if (auto written = sink_.write(bytes); !written) {
      return written;
    }
    written_ += static_cast<std::int64_t>(bytes.size());
    if (progress_) {
      progress_(written_, total_);
    }
    return {};
  }

 private:
  // Both the URL and the progress callback are held by reference and must outlive the reader.
  // Download keeps both alive for the whole request.
  const std::string& url_;
  std::int64_t total_;
  ByteSink& sink_;
  const DownloadProgress& progress_;
  std::int64_t written_ = 0;
};

// The last element of the address's path, trailing slashes ignored.
std::string fileNameOf(std::string_view url) {
  const auto name = common::lastPathElement(url, "/", common::TrailingSeparators::Ignored);
  return name.empty() || name == "." ? std::string(kFallbackFileName) : std::string(name);
}

// Trims the address and uses the default when nothing is left. A missing client is replaced by one
// with ClientOptions' default 30-second limit.
Config completed(Config config) {
  config.ManifestURL = std::string(trimSpace(config.ManifestURL));
  if (config.ManifestURL.empty()) {
    config.ManifestURL = kDefaultManifestURL;
  }
  if (!config.HTTPClient) {
    config.HTTPClient = std::make_shared<const http::Client>();
  }
  return config;
}

// An empty or unparsable release date leaves publishedAt empty. The media type follows from the
// derived file name. Platform and architecture come from the request, not from the manifest key.
UpdateRelease describeRelease(const manifestFile& manifest, const platformArtifact& entry,
                              std::vector<std::byte> digest, const UpdateCheckRequest& request) {
  UpdateRelease release;
  release.version = canonicalVersion(manifest.version);
  release.notes = manifest.notes;
  if (!manifest.releaseDate.empty()) {
    release.publishedAt = parseReleaseDate(manifest.releaseDate);
  }
  release.artifact.fileName = fileNameOf(entry.url);
  release.artifact.mediaType = filetypeOf(release.artifact.fileName);
  release.artifact.size = entry.size;
  release.artifact.platform = request.platform;
  release.artifact.architecture = request.architecture;
  release.verification = update::UpdateVerification{"sha256", std::move(digest), {}, {}};
  release.metadata = {{kDownloadUrlKey, entry.url}, {kMandatoryKey, manifest.mandatory}};
  return release;
}

}  // namespace

Provider::Provider(Config config) : config_(completed(std::move(config))) {}

std::shared_ptr<Provider> New(Config config) { return std::make_shared<Provider>(std::move(config)); }

std::string Provider::Name() const { return "manifest"; }

// Transport and status errors are returned as the client produced them, and decode errors are
// wrapped with "manifest: decode". A version that is only white space counts as missing.
Result<manifestFile> Provider::fetchManifest(const Context& context) const {
  ManifestReader reader(config_.ManifestURL);
  if (auto fetched = config_.HTTPClient->get(context, config_.ManifestURL, reader); !fetched) {
    return fetched.error();
  }
  auto manifest = decodeManifest(reader.body());
  if (!manifest) {
    return Error::wrap("manifest: decode", manifest.error());
  }
  if (trimSpace(manifest.value().version).empty()) {
    return Error("manifest: missing version");
  }
  return manifest;
}

Result<std::optional<UpdateRelease>> Provider::Check(const Context& context, const UpdateCheckRequest& request) const {
  auto fetched = fetchManifest(context);
  if (!fetched) {
    return fetched.error();
  }
  const manifestFile& manifest = fetched.value();
  // No newer version is a success with an empty optional. Because this test comes first, a
  // manifest without this platform's entry is not an error in that case.
  if (!isNewerVersion(manifest.version, request.version)) {
    return std::optional<UpdateRelease>();
  }
  const std::string key = request.platform + "-" + request.architecture;
  const auto entry = manifest.platforms.find(key);
  if (entry == manifest.platforms.end()) {
    return Error("manifest: no release for " + key);
  }
  if (trimSpace(entry->second.url).empty()) {
    return Error("manifest: empty download url for " + key);
  }
  // Only the hexadecimal form is checked here. A digest of the wrong length surfaces when it is
  // compared.
  auto digest = decodeSHA256(entry->second.sha256);
  if (!digest) {
    return Error::wrap("manifest: invalid sha256 for " + key, digest.error());
  }
  return std::optional(describeRelease(manifest, entry->second, std::move(digest).value(), request));
}

Status Provider::Download(const Context& context, const UpdateRelease& release, ByteSink& sink,
                          const DownloadProgress& progress) const {
  if (release.metadata.empty()) {
    return Error("manifest: release missing metadata");
  }
  const auto found = release.metadata.find(kDownloadUrlKey);
  // The metadata value must hold a string; a value of any other type counts as a missing URL.
  const auto* url = found == release.metadata.end() ? nullptr : std::get_if<std::string>(&found->second);
  if (url == nullptr || url->empty()) {
    return Error("manifest: release metadata missing download URL");
  }
  DownloadReader reader(*url, release.artifact.size, sink, progress);
  // Errors from the reader and the sink come back unchanged, following the client's contract.
  return config_.HTTPClient->get(context, *url, reader);
}

}  // namespace keldran::manifest
