/*
 * Serves a temporary releases folder through the service's /update and /download paths and checks
 * that only regular files named directly in it come back. Such files are served whole, with their
 * exact Content-Length and "Access-Control-Allow-Origin: *". Traversal in any encoding, symbolic
 * and hard links, directories, dot-files and extra path parts all get a 404. A name swapped for a
 * link during fetches must never return the file kept in a second temporary folder. SetUp fills
 * both folders before the base SetUp runs. Without --releases even the manifest is not found.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/service_test.h"

namespace keldran::testing {
namespace {

constexpr std::string_view kManifest = R"({"version":"0.5.2","platforms":{}})";

class DistributionTest : public ServiceTest {
 protected:
  // The files are written before ServiceTest::SetUp runs. The secret file goes into outside_, the
  // folder the paths below try to reach.
  void SetUp() override {
    writeFile("latest.json", kManifest);
    writeFile("keldra-desktop.exe", std::string(300000, 'x'));
    writeFile("Keldran-0.5.2-darwin-arm64.tar.gz", "release bytes");
    std::ofstream(outside_.path() + "/secret.txt") << "outside the releases folder";
    ServiceTest::SetUp();
  }
  std::vector<std::string> extraArguments() const override { return {"--releases", releases_.path()}; }

  // Binary mode writes the bytes as given, with no newline translation.
  void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream(releases_.path() + "/" + name, std::ios::binary) << bytes;
  }

  TempDir releases_;
  TempDir outside_;
};

TEST_F(DistributionTest, ServesTheManifestAndReleaseFilesToAnyOrigin) {
  const struct {
    std::string path;
    // The expected body length, which the Content-Length header must also give; 13 is the length
    // of "release bytes".
    std::size_t length;
  } cases[] = {
      {"/update/latest.json", kManifest.size()},
      {"/update/Keldran-0.5.2-darwin-arm64.tar.gz", 13},
      {"/download/Keldran-0.5.2-darwin-arm64.tar.gz", 13},
      {"/download/keldra-desktop.exe", 300000},
  };
  for (const auto& c : cases) {
    const Reply reply = api().send("GET", c.path, "", {{"Origin", "keldran://localhost"}});
    EXPECT_EQ(reply.status, 200) << c.path;
    EXPECT_EQ(reply.body.size(), c.length) << c.path;
    EXPECT_EQ(reply.header("Content-Length").value_or(""), std::to_string(c.length)) << c.path;
    // Release files answer any origin with "*", unlike the API, which echoes only allowed origins.
    // No credentials header comes with it.
    EXPECT_EQ(reply.header("Access-Control-Allow-Origin").value_or(""), "*") << c.path;
    EXPECT_FALSE(reply.header("Access-Control-Allow-Credentials"));
  }
  EXPECT_EQ(api().get("/health").status, 200) << "the journal API is still there";
  EXPECT_EQ(nlohmann::json::parse(api().send("GET", "/update/latest.json").body)["version"], "0.5.2");
}

TEST_F(DistributionTest, AnythingButAPlainFileNameIsNotFound) {
  // The last part of the other folder's path, so the traversal paths below name its secret file.
  const std::string outsideName = outside_.path().substr(outside_.path().rfind('/') + 1);
  // These paths climb to the parent folder in plain form, in lower- and upper-case percent
  // encoding and with a backslash, or give an encoded absolute path. The rest are not a single
  // plain file name: an empty or missing name, an absent file, a file used as a folder and a
  // dot-file.
  for (const std::string& path : std::vector<std::string>{
           "/update/../" + outsideName + "/secret.txt",
           "/update/%2e%2e%2f" + outsideName + "%2fsecret.txt",
           "/update/..%2F" + outsideName + "%2Fsecret.txt",
           "/download/..%5csecret.txt",
           "/update/%2Fetc%2Fpasswd",
           "/update/",
           "/update",
           "/update/missing.json",
           "/update/latest.json/extra",
           "/download/.hidden",
       }) {
    const Reply reply = api().send("GET", path);
    EXPECT_EQ(reply.status, 404) << path;
    EXPECT_EQ(reply.body.find("outside the releases folder"), std::string::npos) << path;
  }
}

TEST_F(DistributionTest, LinksInTheFolderAreNotFollowed) {
  std::filesystem::create_symlink(outside_.path() + "/secret.txt", releases_.path() + "/secret.txt");
  std::filesystem::create_symlink("/etc/passwd", releases_.path() + "/passwd");
  std::filesystem::create_symlink(releases_.path() + "/latest.json", releases_.path() + "/copy.json");
  std::filesystem::create_directory(releases_.path() + "/folder.zip");
  // A file with a second name cannot be told from one whose other name lies outside: a hard
  // link to a file outside and one to a release file are both refused.
  std::filesystem::create_hard_link(outside_.path() + "/secret.txt", releases_.path() + "/hard.txt");
  std::filesystem::create_hard_link(releases_.path() + "/keldra-desktop.exe", releases_.path() + "/twin.exe");
  for (const std::string name : {"secret.txt", "passwd", "copy.json", "folder.zip", "hard.txt", "twin.exe"}) {
    const Reply reply = api().send("GET", "/download/" + name);
    EXPECT_EQ(reply.status, 404) << name;
    EXPECT_EQ(reply.body.find("outside the releases folder"), std::string::npos) << name;
    EXPECT_EQ(reply.body.find("root:"), std::string::npos) << name;
  }
  EXPECT_EQ(api().send("GET", "/update/latest.json").status, 200);
}

// A name swapped between a release file and a link to a file outside, as fast as it
// goes, while the file is fetched: the link is never followed, whenever it appears.
TEST_F(DistributionTest, ANameSwappedForALinkMeanwhileIsNeverFollowed) {
  const std::string name = releases_.path() + "/race.txt";
  std::atomic<bool> done{false};
  // The swapper builds each entry under .staged and renames it over race.txt. The name therefore
  // keeps existing and switches between a link to the secret file and a regular file.
  std::thread swapper([&] {
    for (int i = 0; !done; ++i) {
      const std::string staged = releases_.path() + "/.staged";
      std::filesystem::remove(staged);
      if (i % 2 == 0)
        std::filesystem::create_symlink(outside_.path() + "/secret.txt", staged);
      else
        std::ofstream(staged) << "release bytes";
      std::filesystem::rename(staged, name);
    }
  });
  int leaked = 0;
  for (int i = 0; i < 3000; ++i) {
    const Reply reply = api().send("GET", "/download/race.txt");
    // Any reply holding the secret counts as leaked, whatever its status. A 404 is accepted while
    // the link is in place, but a 200 must carry exactly the release bytes.
    leaked += reply.body.find("outside the releases folder") != std::string::npos;
    if (reply.status == 200) {
      EXPECT_EQ(reply.body, "release bytes") << "request " << i;
    }
  }
  done = true;
  swapper.join();
  EXPECT_EQ(leaked, 0);
  // After the swapper stops, race.txt may be either kind of entry. It is replaced by a regular
  // file to show that the name itself is served.
  std::filesystem::remove(name);
  writeFile("race.txt", "release bytes");
  EXPECT_EQ(api().send("GET", "/download/race.txt").body, "release bytes") << "a regular file there is served";
}

class NoReleasesTest : public ServiceTest {};

// NoReleasesTest passes no --releases, so even the manifest path gives 404.
TEST_F(NoReleasesTest, WithoutReleasesThereIsNoDistribution) {
  EXPECT_EQ(api().send("GET", "/update/latest.json").status, 404);
}

}  // namespace
}  // namespace keldran::testing
