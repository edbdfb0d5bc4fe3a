/*
 * Exercises the per-account catalogs of emotions, strategies and tags through the service API: the
 * built-in system entries and their order, added entries and their palette colours, trimming,
 * length limits, case-insensitive uniqueness, Unicode lookalikes, concurrent adds and separation
 * between accounts. Each test registers fresh users through the ServiceTest fixture, posts names,
 * then reads the GET listings back and compares them, with namesOf reducing a listing to its names
 * in order.
 */
#include <algorithm>
#include <thread>

#include "support/service_test.h"

namespace keldran::testing {
namespace {

using CatalogsTest = ServiceTest;

// Keeps the listing's order, which the ordering tests rely on; every entry must carry a string
// name.
std::vector<std::string> namesOf(const nlohmann::json& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry["name"]);
  return names;
}

TEST_F(CatalogsTest, SystemEntriesComeFirstInTheirOrder) {
  const TestUser ann = registerUser("ann@example.com");
  const nlohmann::json emotions = api().get("/emotions", ann.accessToken).json();
  EXPECT_EQ(namesOf(emotions),
            (std::vector<std::string>{"Calm", "Confident", "Focused", "Fear", "Greed", "FOMO", "Revenge", "Bored"}));
  EXPECT_EQ(emotions[0]["color"], "#0f7b6c");
  EXPECT_EQ(emotions[7]["color"], "#9b9a97");
  // A new account's emotions are all system ones, and it starts with no tags.
  for (const auto& emotion : emotions) EXPECT_TRUE(emotion["is_system"].get<bool>());
  EXPECT_EQ(namesOf(api().get("/strategies", ann.accessToken).json()),
            (std::vector<std::string>{"Breakout", "Trend Following", "Mean Reversion", "Scalping", "Swing", "News"}));
  EXPECT_EQ(api().get("/tags", ann.accessToken).json(), nlohmann::json::array());
}

TEST_F(CatalogsTest, OwnEntriesFollowInCreationOrderWithPaletteColours) {
  const TestUser ann = registerUser("ann@example.com");
  const std::vector<std::string> names = {"Patient", "Anxious", "Euphoric"};
  std::vector<std::string> colours;
  for (const std::string& name : names) {
    // Spaces are added on both sides so the reply shows that the stored name is trimmed.
    const Reply reply = api().post("/emotions", {{"name", "  " + name + " "}}, ann.accessToken);
    ASSERT_EQ(reply.status, 201) << reply.body;
    EXPECT_EQ(reply.json()["name"], name);
    EXPECT_EQ(reply.json()["is_system"], false);
    colours.push_back(reply.json()["color"]);
  }
  // Only neighbours are compared, so the test requires consecutive adds to get different colours,
  // not all three.
  EXPECT_NE(colours[0], colours[1]);
  EXPECT_NE(colours[1], colours[2]);
  const nlohmann::json emotions = api().get("/emotions", ann.accessToken).json();
  // 8 system emotions plus 3 added ones make 11, with the added ones at indexes 8 to 10 in
  // creation order.
  ASSERT_EQ(emotions.size(), 11u);
  EXPECT_EQ(emotions[8]["name"], "Patient");
  EXPECT_EQ(emotions[9]["name"], "Anxious");
  EXPECT_EQ(emotions[10]["name"], "Euphoric");
  EXPECT_EQ(emotions[10]["color"], colours[2]);
}

TEST_F(CatalogsTest, NamesAreUniqueWithoutRegardToCase) {
  const TestUser ann = registerUser("ann@example.com");
  // A non-ASCII name, so the case-insensitive comparison must fold letters beyond ASCII.
  ASSERT_EQ(api().post("/tags", {{"name", "Öfke"}}, ann.accessToken).status, 201);
  const struct {
    std::string path;
    std::string name;
  } duplicates[] = {
      {"/emotions", "calm"}, {"/emotions", " FOMO "}, {"/strategies", "trend following"},
      {"/tags", "öFKE"},     {"/tags", "ÖFKE"},
  };
  // Clashes with system entries count too, and " FOMO " clashes after trimming.
  for (const auto& d : duplicates) {
    const Reply reply = api().post(d.path, {{"name", d.name}}, ann.accessToken);
    EXPECT_EQ(reply.status, 409) << d.path << " " << d.name;
  }
  EXPECT_EQ(api().get("/tags", ann.accessToken).json().size(), 1u);
  EXPECT_EQ(api().get("/emotions", ann.accessToken).json().size(), 8u);
  // The same name in another kind is accepted.
  EXPECT_EQ(api().post("/strategies", {{"name", "Calm"}}, ann.accessToken).status, 201)
      << "each kind is its own catalog";
}

TEST_F(CatalogsTest, NamesThatLookEmptyOrAlikeAreRefused) {
  const TestUser ann = registerUser("ann@example.com");
  // Invisible, space-like or direction-control names, or a name containing a direction control,
  // give 422; names that normalise onto an existing system emotion give 409; the ligature tag is
  // accepted, and then "FIX" clashes with it.
  const struct {
    std::string path;
    std::string name;
    int status;
  } cases[] = {
      {"/tags", "\u200B", 422},
      {"/tags", "\u3000", 422},
      {"/tags", "\u202E", 422},
      {"/tags", "Rev\u202Eenge", 422},
      {"/emotions", "\uFF23\uFF21\uFF2C\uFF2D", 409},
      {"/emotions", "Ca\u200Blm", 409},
      {"/tags", "\uFB01x", 201},
      {"/tags", "FIX", 409},
  };
  for (const auto& c : cases) {
    const Reply reply = api().post(c.path, {{"name", c.name}}, ann.accessToken);
    EXPECT_EQ(reply.status, c.status) << c.path << " " << c.name << ": " << reply.body;
  }
  // Only the ligature tag was stored, and no emotion was added.
  EXPECT_EQ(api().get("/tags", ann.accessToken).json().size(), 1u);
  EXPECT_EQ(api().get("/emotions", ann.accessToken).json().size(), 8u);
  // The display name goes through the same check, and the refusal leaves it at "Trader".
  const Reply name = api().patch("/settings", {{"display_name", "\u200B\u3000"}}, ann.accessToken);
  EXPECT_EQ(name.status, 422);
  EXPECT_EQ(api().get("/settings", ann.accessToken).json()["display_name"], "Trader");
}

TEST_F(CatalogsTest, NameLengthIsCheckedAfterTrimming) {
  const TestUser ann = registerUser("ann@example.com");
  const struct {
    std::string name;
    int status;
  } cases[] = {
      {"", 422},
      {"    ", 422},
      {std::string(41, 'x'), 422},
      {std::string(40, 'x'), 201},
      {"  " + std::string(40, 'y') + "  ", 201},
  };
  for (const auto& c : cases) {
    const Reply reply = api().post("/tags", {{"name", c.name}}, ann.accessToken);
    EXPECT_EQ(reply.status, c.status) << "'" << c.name << "'";
    if (c.status == 422) {
      // A 422 reply lists field errors, and the first one must name the name field.
      EXPECT_EQ(reply.json()["errors"][0]["field"], "name");
    }
  }
  // Only the two 40-character names were stored.
  EXPECT_EQ(api().get("/tags", ann.accessToken).json().size(), 2u);
}

TEST_F(CatalogsTest, ConcurrentAddsKeepNamesUniqueAndLoseNothing) {
  const TestUser ann = registerUser("ann@example.com");
  constexpr int kThreads = 6;
  constexpr int kEach = 5;
  // Each thread writes only its own slot, and the slots are read only after every join, so no
  // locking is needed.
  std::vector<int> sameNameStatuses(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread builds its own ApiClient on the fixture's port instead of sharing api().
      ApiClient client(port());
      sameNameStatuses[t] = client.post("/tags", {{"name", "Contested"}}, ann.accessToken).status;
      for (int i = 0; i < kEach; ++i)
        EXPECT_EQ(
            client.post("/tags", {{"name", "t" + std::to_string(t) + "-" + std::to_string(i)}}, ann.accessToken).status,
            201);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Exactly one of the six racing adds of "Contested" wins, and the other five get 409.
  EXPECT_EQ(std::count(sameNameStatuses.begin(), sameNameStatuses.end(), 201), 1);
  EXPECT_EQ(std::count(sameNameStatuses.begin(), sameNameStatuses.end(), 409), kThreads - 1);
  const nlohmann::json tags = api().get("/tags", ann.accessToken).json();
  // 6 threads times 5 names plus the one winner make 31 tags.
  ASSERT_EQ(tags.size(), static_cast<std::size_t>(kThreads * kEach + 1));
  // Concurrent adds still take the palette in turn: ten different colours, then the same ten again.
  std::vector<std::string> firstTen;
  for (std::size_t i = 0; i < 10; ++i) firstTen.push_back(tags[i]["color"]);
  std::sort(firstTen.begin(), firstTen.end());
  EXPECT_EQ(std::unique(firstTen.begin(), firstTen.end()), firstTen.end()) << tags.dump();
  // This relies on the listing being in creation order: for example, index 23 must have the colour
  // of index 3.
  for (std::size_t i = 10; i < tags.size(); ++i) EXPECT_EQ(tags[i]["color"], tags[i % 10]["color"]) << i;
}

TEST_F(CatalogsTest, AccountsNeverSeeEachOthersEntries) {
  const TestUser ann = registerUser("ann@example.com");
  const TestUser bob = registerUser("bob@example.com");
  ASSERT_EQ(api().post("/tags", {{"name", "Ann only"}}, ann.accessToken).status, 201);
  ASSERT_EQ(api().post("/emotions", {{"name", "Ann mood"}}, ann.accessToken).status, 201);
  EXPECT_EQ(api().get("/tags", bob.accessToken).json(), nlohmann::json::array());
  // Bob sees only the 8 system emotions.
  EXPECT_EQ(api().get("/emotions", bob.accessToken).json().size(), 8u);
  EXPECT_EQ(api().post("/tags", {{"name", "ann ONLY"}}, bob.accessToken).status, 201)
      << "another account's name is no duplicate";
  // Without a token, both reading and writing get 401.
  EXPECT_EQ(api().get("/tags").status, 401);
  EXPECT_EQ(api().post("/tags", {{"name", "x"}}).status, 401);
}

}  // namespace
}  // namespace keldran::testing
