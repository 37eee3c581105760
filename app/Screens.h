#pragma once

// Fills the screen table with the game's screens and overlays (screens/ScreenTable.h).
void fillScreenTable();
