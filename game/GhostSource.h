#pragma once

#include "game/record/RunRecording.h"
#include "screens/WorldBoardView.h"

#include <string>
#include <vector>

// Which recorded run races along as the ghost: the player's own best, the world record (downloaded from
// the board) or the balance planner's "pro" run (a content file, res/ghosts/pro_map<M>_car<C>.rrrun). A
// run that is not the player's own is proven first exactly as the board proves one, by the game's own
// `--replay FILE --verify-json` in a child process (on a worker thread, so no frame waits), and drawn only
// when every digest matched with this build's content; one that fails is left out with a log line saying
// why. The choice is the setting "ghost_source". Main thread only.
namespace GhostSource {

using Ghost = WorldBoardView::Ghost;

// The chosen ghost's run for this map and car, falling back to the own best while the chosen one is not
// at hand; false when there is none (or ghosts are off).
bool load(int map, int car, RunRecording& out);

Ghost choice();
void setChoice(Ghost ghost);
// The own best always; the world record once its run is downloaded and proven; pro where its file proved.
std::vector<Ghost> choices(int map, int car);

// The game program that proves ghosts (`--replay FILE --verify-json`): the game's own main sets itself.
// Unset (a test program, a tool), nothing is proven and only the own best races: running any other
// program with those arguments would run something else entirely.
void setProverProgram(const std::string& program);

// Starts what the choices of this map and car need: proving the pro file, and downloading and proving the
// world record's run `recordRun` (0 while the record is not known) from the board at `boardUrl`.
void prepare(int map, int car, int64_t recordRun, const std::string& boardUrl);
// Takes in finished downloads and proofs; cheap when nothing is under way.
void pump();
// True while a download or a proof is under way (a headless run lets them settle before it exits).
bool busy();
// Waits for the proofs under way and forgets what was proven (tests).
void resetForTesting();

// Where a proven world record's run is kept (in the data directory), and where a pro run is looked for.
std::string worldGhostPath(int map, int car);
std::string proGhostName(int map, int car);

} // namespace GhostSource
