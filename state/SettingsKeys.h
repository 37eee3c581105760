#pragma once

// Every key the game reads or writes in the settings store, in one place. Reads use the type's default
// (false, 0, empty text) when a key was never written.

// Progress and balance.
constexpr const char* kKeyTotalCoins = "total_coins";          // integer: the coin balance
constexpr const char* kKeyGameCount = "game_count";            // integer: results shown
constexpr const char* kKeyMapDataVersion = "map_data_version"; // integer: 2 after the map migration
constexpr const char* kKeyCarDataVersion = "car_data_version"; // integer: 2 after the car migration
constexpr int kCurrentDataVersion = 2;
// Text: the id of the last pending record of owed results that was paid (state/OwedResults.h).
constexpr const char* kKeyOwedResultsPaid = "owed_results_paid";
// The pending record itself, beside the settings file.
constexpr const char* kPendingResultsFile = "owed-results.txt";

// Records (value vectors): "map%d" for maps 1..6 (3 elements), "car%d" for cars 1..3 (7 elements),
// and the daily video record (day of month, count).
constexpr const char* kKeyMapFormat = "map%d";
constexpr const char* kKeyCarFormat = "car%d";
constexpr const char* kKeyTodayVideoTimes = "today_video_times";
constexpr const char* kTodayVideoTimesFirstValue = "1|0|";

// Sound: true means sound off.
constexpr const char* kKeySoundSwitch = "sound_switch";

// Boolean, default true: a gamepad rumbles when the car crashes.
constexpr const char* kKeyHaptics = "haptics";

// The player's settings (state/PlayerSettings.h): integers 0 to 100 in steps of 10, default 100: the
// loudness of the effects and of the car's engine, in percent of the game's own levels.
constexpr const char* kKeyEffectsVolume = "effects_volume";
constexpr const char* kKeyEngineVolume = "engine_volume";
// Integer, default 0: the text size, 0 normal, 1 large.
constexpr const char* kKeyTextSize = "text_size";
// Booleans, default false: no camera shake, pulsing or confetti; a fuel gauge told by shape and pattern.
constexpr const char* kKeyReducedMotion = "reduced_motion";
constexpr const char* kKeyColourSafeFuel = "colour_safe_fuel";
// Texts: the keyboard key (by its name, "Right", "W") of each action; unset, the action keeps its
// default keys (state/KeyBindings.h).
constexpr const char* kKeyBindGas = "key_gas";
constexpr const char* kKeyBindBrake = "key_brake";
constexpr const char* kKeyBindPause = "key_pause";
constexpr const char* kKeyBindBack = "key_back";

// Boolean, default true: the best recorded run of the map and car drives along as a ghost.
constexpr const char* kKeyGhost = "ghost";

// Rewarded video. The host writes the first four from its own side at any time; the game only resets
// the two reward flags to false.
constexpr const char* kKeyGetReward = "get_reward";
constexpr const char* kKeyCloseRewardAd = "close_reward_ad";
constexpr const char* kKeyChartboostVideoLoad = "chartboost_video_load";
constexpr const char* kKeyAdmobVideoLoad = "admob_video_load";
constexpr const char* kKeyVideoLastTime = "video_last_time"; // integer: seconds since the epoch

// Rating prompt and remote configuration.
constexpr const char* kKeyClickRate = "click_rate"; // boolean
constexpr const char* kKeyShowRate = "show_rate";   // integer: 0 switches the rating button and prompt off
constexpr const char* kKeyAdVersion = "ad_version"; // integer: -1 switches the promotion panel off

// The world board. Text: its base URL (ends with /; empty: no uploads) and the player's name there. The
// player's signing key is never a setting: it has a file of its own (game/PlayerIdentity.h).
constexpr const char* kKeyBoardUrl = "board_url";
constexpr const char* kKeyBoardName = "board_name";
// The name dialog was shown once (after the first upload); it is not shown by itself again.
constexpr const char* kKeyBoardNameAsked = "board_name_asked";
// The ghost that races along: "own" (the own best, by default), "world" (the world record) or "pro".
constexpr const char* kKeyGhostSource = "ghost_source";
