#include <soci/soci.h>

#include <atomic>
#include <stdexcept>

#include "storage/database.h"
#include "storage/statement.h"

// Writes that arrive together share one transaction and one commit: each keeps its own
// outcome through a savepoint, so one write's failure leaves the others stored.
namespace keldran::storage {
namespace {

// The group's failure for one of its writes. Each write's thread gets an exception of
// its own: one object rethrown in several threads at once would be shared by them
// (SOCI's errors build their message on first use).
std::exception_ptr copyOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const soci::soci_error& failure) {
    return std::make_exception_ptr(soci::soci_error(failure.get_error_message()));
  } catch (const std::exception& failure) {
    return std::make_exception_ptr(std::runtime_error(failure.what()));
  } catch (...) {
    return std::make_exception_ptr(std::runtime_error("the write could not be committed"));
  }
}

}  // namespace

// One write of a group: its work, and how it ended once the group is done. Shared
// by the write's thread and the leader, so that the leader may still wake it after
// the thread has seen the outcome and gone on.
struct Database::GroupedWrite {
  enum State { kWaiting, kLeads, kDone };

  explicit GroupedWrite(const std::function<void(Transaction&)>& writeWork) : work(&writeWork) {}

  const std::function<void(Transaction&)>* work;
  std::exception_ptr error;
  // Leaves kWaiting once: kLeads when handed the next group, kDone when its group ended.
  std::atomic<State> state{kWaiting};

  void set(State next) {
    state.store(next);
    state.notify_one();
  }
};

std::size_t Database::waitingWrites() {
  std::lock_guard lock(groupMutex_);
  return waiting_.size();
}

void Database::writeInGroup(const std::function<void(Transaction&)>& work) {
  const auto mine = std::make_shared<GroupedWrite>(work);
  bool leads = false;
  {
    std::lock_guard lock(groupMutex_);
    waiting_.push_back(mine);
    leads = !leading_;
    leading_ = true;
  }
  // Each write is woken only for what concerns it: its own outcome, or its turn to lead.
  if (!leads) {
    mine->state.wait(GroupedWrite::kWaiting);
    leads = mine->state.load() == GroupedWrite::kLeads;
  }
  if (leads) {
    // Every write waiting now, this one among them, goes into the group.
    std::vector<std::shared_ptr<GroupedWrite>> group;
    std::shared_ptr<GroupedWrite> next;
    {
      std::lock_guard lock(groupMutex_);
      group.swap(waiting_);
    }
    commitGroup(group);
    {
      std::lock_guard lock(groupMutex_);
      if (waiting_.empty())
        leading_ = false;
      else
        next = waiting_.front();
    }
    // The next group starts before this one's writers are woken to reply.
    if (next) next->set(GroupedWrite::kLeads);
    for (const auto& write : group)
      if (write != mine) write->set(GroupedWrite::kDone);
  }
  if (mine->error) std::rethrow_exception(mine->error);
}

// Leaves every outcome in the writes: their own error, the group's (when the
// transaction could not begin, be kept after a failed write, or commit: then
// nothing of the group is stored), or none.
void Database::commitGroup(const std::vector<std::shared_ptr<GroupedWrite>>& group) {
  try {
    Transaction tx = beginWrite();
    if (group.size() == 1) {
      try {
        (*group.front()->work)(tx);
      } catch (...) {
        group.front()->error = std::current_exception();
        return;
      }
    } else {
      for (const auto& write : group) {
        runStatement(tx.sql(), tx.statements(), backend_, "SAVEPOINT grouped_write");
        try {
          (*write->work)(tx);
        } catch (...) {
          write->error = std::current_exception();
          runStatement(tx.sql(), tx.statements(), backend_, "ROLLBACK TO grouped_write");
        }
        runStatement(tx.sql(), tx.statements(), backend_, "RELEASE grouped_write");
      }
    }
    tx.commit();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    for (const auto& write : group)
      if (!write->error) write->error = copyOf(error);
  }
}

}  // namespace keldran::storage
