#include "updater_setup.h"

void configureUpdater(shell::Application&) {}
