#pragma once

#include <memory>
#include <optional>
#include <string>

#include "http/http_client.h"
#include "manifest_file.h"
#include "update/update_types.h"

namespace keldran::manifest {

// The manifest address used when none is configured.
extern const char* const kDefaultManifestURL;

struct Config {
  std::string ManifestURL;
  std::shared_ptr<const http::Client> HTTPClient;  // optional: a 30-second client otherwise
};

// Offers the release that the update manifest describes for the requested platform and
// streams its file. It does not change after New, so calls may run concurrently.
class Provider final : public update::UpdateProvider {
 public:
  explicit Provider(Config config);

  std::string Name() const override;
  common::Result<std::optional<update::UpdateRelease>> Check(const update::Context& context,
                                                             const update::UpdateCheckRequest& request) const override;
  common::Status Download(const update::Context& context, const update::UpdateRelease& release, update::ByteSink& sink,
                          const update::DownloadProgress& progress) const override;

  common::Result<manifestFile> fetchManifest(const update::Context& context) const;

 private:
  Config config_;
};

// A provider for `config`: the address trimmed (empty: the default address) and a
// default HTTP client when none is given. Never fails.
std::shared_ptr<Provider> New(Config config);

}  // namespace keldran::manifest
