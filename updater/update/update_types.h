#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/result.h"
#include "update/context.h"

namespace keldran::update {

// What the update service asks a provider about.
struct UpdateCheckRequest {
  std::string version;  // the running version
  std::string platform;
  std::string architecture;
};

struct UpdateArtifact {
  std::string fileName;
  std::string mediaType;
  std::int64_t size = 0;  // 0 when not given
  std::string platform;
  std::string architecture;
};

struct UpdateVerification {
  std::string digestAlgorithm;
  std::vector<std::byte> digest;
  std::string signatureAlgorithm;
  std::vector<std::byte> signature;
};

using MetadataValue = std::variant<bool, std::int64_t, std::string>;

struct UpdateRelease {
  std::string version;
  std::string channel;
  std::string name;
  std::string notes;
  std::optional<std::chrono::sys_seconds> publishedAt;
  UpdateArtifact artifact;
  std::optional<UpdateVerification> verification;
  std::map<std::string, MetadataValue> metadata;
  std::string providerName;  // filled in by the update service
};

// Where a provider streams a release file.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual common::Status write(std::span<const std::byte> bytes) = 0;
};

// Bytes written so far and the expected total (0 when unknown).
using DownloadProgress = std::function<void(std::int64_t written, std::int64_t total)>;

// A source of releases. Implementations do not change after construction, so Check and
// Download may run concurrently.
class UpdateProvider {
 public:
  virtual ~UpdateProvider() = default;

  virtual std::string Name() const = 0;

  // A release newer than the running version, nothing when the running version is current.
  virtual common::Result<std::optional<UpdateRelease>> Check(const Context& context,
                                                             const UpdateCheckRequest& request) const = 0;

  virtual common::Status Download(const Context& context, const UpdateRelease& release, ByteSink& sink,
                                  const DownloadProgress& progress) const = 0;
};

}  // namespace keldran::update
