/*
 * Shares one journal service among a user's windows. A background worker runs join, which tries
 * the owner lock without waiting. The winner starts the service and writes service.json. The
 * others poll that record until it names a live owner, a live service and an open port, then watch
 * the owner by waiting on the lock so they can take over. Every outcome goes through publish,
 * which calls the address listener and then stores the outcome and wakes awaitForPage. Waiters use
 * the settled and starting flags in State to tell whether an outcome is ready.
 */
#include "local_service/local_service.h"

#include <unistd.h>

#include <thread>

#include "local_service/instance_record.h"

namespace keldran::local_service {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Polling interval used while waiting for the record and for a port to free up.
constexpr auto kPoll = 25ms;
// Grace period passed to ServiceProcess::stop when this window stops its service.
constexpr auto kStopGrace = 10s;

// A port counts as free when nothing accepts a connection on it.
bool portFree(int port) { return !acceptsConnections(port); }

// A failed outcome has no URL; publish fills in the log file.
ServiceOutcome failed(std::string reason) { return {std::nullopt, std::move(reason), {}}; }
ServiceOutcome running(std::string apiUrl) { return {std::move(apiUrl), {}, {}}; }

}  // namespace

// settled means an outcome is stored, and starting means an attempt is under way; waiters need
// settled && !starting. The lock is opened once and reused by retries and watchers. process is set
// only in the window that runs the service.
struct LocalService::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool settled = false;
  bool starting = false;
  ServiceOutcome outcome;
  std::optional<OwnerLock> lock;
  std::unique_ptr<ServiceProcess> process;
  std::function<void(const std::string&, bool)> addressListener;
  std::function<void()> lostListener;
  std::thread worker;
};

std::string loopbackApiUrl(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/api/v1"; }

LocalService::LocalService(LocalServiceSettings settings)
    : settings_(std::move(settings)), state_(std::make_shared<State>()) {}

// Only the start worker is joined here; watcher threads are detached.
LocalService::~LocalService() {
  if (state_->worker.joinable()) state_->worker.join();
}

void LocalService::onAddress(std::function<void(const std::string&, bool)> listener) {
  state_->addressListener = std::move(listener);
}

void LocalService::onLost(std::function<void()> listener) { state_->lostListener = std::move(listener); }

// starting is set under the mutex before the worker exists, so waiters see an attempt under way.
void LocalService::start() {
  {
    std::lock_guard lock(state_->mutex);
    state_->starting = true;
  }
  state_->worker = std::thread([this] { settle(); });
}

void LocalService::settle() { publish(join(), false); }

// The log file is added whenever the paths resolved, so failure pages can name it. The listener
// runs before the outcome is stored and before waiters wake, so no page gets the address before
// its settings hold it.
void LocalService::publish(ServiceOutcome outcome, bool moved) {
  if (settings_.paths) outcome.logFile = paths().logFile;
  // The listener sets the page's settings before any page can be given the address.
  if (outcome.apiUrl && state_->addressListener) state_->addressListener(*outcome.apiUrl, moved);
  std::lock_guard lock(state_->mutex);
  state_->outcome = std::move(outcome);
  state_->settled = true;
  state_->starting = false;
  state_->changed.notify_all();
}

ServiceOutcome LocalService::awaitForPage() {
  std::unique_lock lock(state_->mutex);
  // A page asked for after a failure was known is the trader trying again; one that waited
  // for an attempt takes its outcome.
  const bool failedBefore = state_->settled && !state_->starting && !state_->outcome.apiUrl;
  // Waits until an outcome exists and no attempt is running.
  state_->changed.wait(lock, [this] { return state_->settled && !state_->starting; });
  // Example: the first attempt failed and the trader reloads, so failedBefore is true. If the
  // outcome is still a failure after waiting, this caller runs join itself with starting set, so
  // other page requests wait for this retry. If a concurrent retry succeeded, no retry is made.
  if (failedBefore && !state_->outcome.apiUrl) {
    state_->starting = true;
    lock.unlock();
    // The original worker has already published; joining it here lets that thread finish before
    // join runs again.
    if (state_->worker.joinable()) state_->worker.join();
    publish(join(), false);
    lock.lock();
  }
  return state_->outcome;
}

ServiceOutcome LocalService::join() {
  // A path error makes every attempt fail with the same message.
  if (!settings_.paths) return failed(settings_.paths.error().message);
  if (auto prepared = prepareFolders(paths()); !prepared) return failed(prepared.error().message);
  // Opened on the first attempt only; later retries and watchers reuse the same descriptor.
  if (!state_->lock) {
    auto lock = OwnerLock::open(paths().runtimeFolder / "owner.lock");
    if (!lock) return failed(lock.error().message);
    state_->lock.emplace(std::move(lock).value());
  }
  const auto record = paths().runtimeFolder / "service.json";
  const auto deadline = std::chrono::steady_clock::now() + settings_.startLimit;
  while (true) {
    // The lock is tried on every poll, so a window that is waiting here becomes the owner if the
    // current owner ends. Port 0 asks for no particular port.
    if (state_->lock->tryAcquire()) return becomeOwner(0);
    // Another window owns the service; its record appears once the service listens.
    if (auto found = readInstanceRecord(record);
        found && processExists(found->owner) && processExists(found->service) && acceptsConnections(found->port)) {
      // The detached watcher waits on the owner lock and takes over on the same port once the
      // owning window ends.
      std::thread([this, port = found->port] { watchOwner(port); }).detach();
      return running(loopbackApiUrl(found->port));
    }
    // With a 20 s startLimit and 25 ms polls, this gives up after about 800 tries.
    if (std::chrono::steady_clock::now() > deadline) {
      return failed("local service: the journal service of another Keldran window does not answer");
    }
    std::this_thread::sleep_for(kPoll);
  }
}

ServiceOutcome LocalService::becomeOwner(int preferredPort) {
  auto program = findServiceProgram(settings_.desktopProgram);
  if (!program) return failed(program.error().message);
  // A port taken over from the previous owner frees up once its service has stopped.
  if (preferredPort != 0) {
    // Waits up to 5 s for the previous owner's service to release the port; after that it tries
    // anyway.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!portFree(preferredPort) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kPoll);
  }
  auto startOn = [&](int port) {
    // The service's own default origins let in both the window and the development server's page.
    // It backs up every account daily beside the journal.
    std::vector<std::string> arguments{"--listen",         "127.0.0.1:" + std::to_string(port),
                                       "--database",       "sqlite:" + paths().journal.string(),
                                       "--reset-delivery", "direct",
                                       "--threads",        "2",
                                       "--auto-backup",    paths().backups.string()};
    // ServiceProcess::start gets the program, its arguments and the log file, with startLimit as
    // its time limit.
    return ServiceProcess::start({program.value(), std::move(arguments), paths().logFile}, settings_.startLimit);
  };
  auto process = startOn(preferredPort);
  // If the preferred port cannot be used, any port is tried. The address then changes, and
  // watchOwner reports it as moved.
  if (!process && preferredPort != 0) process = startOn(0);
  if (!process) {
    // After a failed start the lock is released so another window can try. After a failed record
    // write, the process and lock stay with this window.
    state_->lock->release();
    return failed(process.error().message);
  }
  const int port = process.value()->port();
  // The record carries this window's pid, so readers can check that the owner is alive as well as
  // the service.
  const InstanceRecord written{port, process.value()->pid(), ::getpid()};
  state_->process = std::move(process).value();
  if (auto saved = writeInstanceRecord(paths().runtimeFolder / "service.json", written); !saved) {
    return failed(saved.error().message);
  }
  return running(loopbackApiUrl(port));
}

void LocalService::watchOwner(int port) {
  // Returns as soon as this process holds the lock, which happens when the owning window's process
  // ends. If acquire returns an error, the watcher ends without publishing.
  if (!state_->lock->acquire()) return;
  auto outcome = becomeOwner(port);
  const bool lost = !outcome.apiUrl;
  // Example: watching port 8123, a new service on 8123 gives the same URL, so moved is false. A
  // fallback to port 8200 sets moved, and the windows reload.
  const bool moved = outcome.apiUrl && *outcome.apiUrl != loopbackApiUrl(port);
  {
    std::lock_guard lock(state_->mutex);
    // Cleared so that page requests arriving while publish runs the listener wait for the new
    // outcome instead of returning the old one.
    state_->settled = false;
  }
  publish(std::move(outcome), moved);
  // Called after the outcome is stored, so reloaded pages get the failure page.
  if (lost && state_->lostListener) state_->lostListener();
}

void LocalService::stop() {
  // The start attempt must finish before this window can know whether it runs a service.
  if (state_->worker.joinable()) state_->worker.join();
  // Windows that only joined another window's service have no process and stop nothing.
  if (!state_->process || !settings_.paths) return;
  state_->process->stop(kStopGrace);
  state_->process.reset();
  std::error_code ignored;
  // The record is removed before the lock is released. Releasing the lock wakes a watching window,
  // which then starts its own service on this port.
  fs::remove(paths().runtimeFolder / "service.json", ignored);
  state_->lock->release();
}

}  // namespace keldran::local_service
