#pragma once

// Lets every library make its windows and reports known to the main window.
void registerLibraries();
