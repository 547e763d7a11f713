#pragma once
// A program stopped by the system (shutdown, logout, kill) closes as if the user had closed it,
// so that what is written at close (the link settings) is not lost.
#include <functional>

// Runs `handler` on the window thread when SIGTERM, SIGINT or SIGHUP arrives. Call once.
void onTermSignals(std::function<void()> handler);
