#pragma once

#include <memory>
#include <optional>
#include <string>

#include "http/http_client.h"
#include "manifest_file.h"
#include "update_types.h"

namespace manifest {

// The manifest address used when none is configured.
extern const char* const kDefaultManifestURL;

struct Config {
  std::string ManifestURL;
  std::shared_ptr<const http::Client> HTTPClient;  // optional: a 30-second client otherwise
};

// Offers the release that the update manifest describes for the requested platform and
// streams its file. It does not change after New, so calls may run concurrently.
class Provider final : public shell::update::UpdateProvider {
 public:
  explicit Provider(Config config);

  std::string Name() const override;
  shell::update::Result<std::optional<shell::update::UpdateRelease>> Check(
      const shell::update::Context& context, const shell::update::UpdateCheckRequest& request) const override;
  shell::update::Status Download(const shell::update::Context& context, const shell::update::UpdateRelease& release,
                                 shell::update::ByteSink& sink,
                                 const shell::update::DownloadProgress& progress) const override;

  shell::update::Result<manifestFile> fetchManifest(const shell::update::Context& context) const;

  const Config& config() const { return config_; }

 private:
  Config config_;
};

// A provider for `config`: the address trimmed (empty: the default address) and a
// default HTTP client when none is given. Never fails.
std::shared_ptr<Provider> New(Config config);

}  // namespace manifest
