#pragma once

class GameApplication;

// The native library's entry hook: logs one line under "main" and creates the process's single
// application object (on the first call; later calls return the same one). It is never destroyed.
GameApplication* ridgerunEntry();
