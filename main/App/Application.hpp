#pragma once

// Starts the application: logging, the main window, the event loop. Returns the process exit code.
int runApplication(int argc, char* argv[]);
