#pragma once

#include "shell/application.h"

// Wires the update client into the application: menu, checks and logs.
void configureUpdater(shell::Application& application);
