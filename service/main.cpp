/*
 * Process entry point: it turns the arguments, the environment and the core count into an
 * invocation. On a parse error it prints the message to stderr and exits with kExitCannotStart;
 * otherwise it shows the help or the version, or runs the server with the parsed options.
 */
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/server_app.h"

extern char** environ;

namespace {

std::map<std::string, std::string> environmentVariables() {
  std::map<std::string, std::string> variables;
  // Each entry is split at its first '='. Entries without one are skipped, and for a repeated name
  // emplace keeps the first value.
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    const auto eq = text.find('=');
    if (eq != std::string::npos) variables.emplace(text.substr(0, eq), text.substr(eq + 1));
  }
  return variables;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace keldran::app;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // hardware_concurrency may return 0; parseInvocation receives it as given.
  const auto invocation = parseInvocation(arguments, environmentVariables(), std::thread::hardware_concurrency());
  if (!invocation) {
    std::fprintf(stderr, "keldran-server: %s\n", invocation.error().c_str());
    return kExitCannotStart;
  }
  switch (invocation->action) {
    case Action::ShowHelp:
      std::fputs(usage().c_str(), stdout);
      return 0;
    case Action::ShowVersion:
      std::puts("keldran-server " KELDRAN_APP_VERSION);
      return 0;
    case Action::Run:
      break;
  }
  return runServer(invocation->options);
}
