#pragma once

// The numbers the game and the host activity agree on.

// Event type of every analytics event the game sends.
constexpr int kAnalyticsEventType = 10;
// Store-page request for a promoted app (also reported as the event "ad").
constexpr int kStoreCodePromotedApp = 8;
// Host requests (PlatfromUtil::goSpecificPlatfrom).
constexpr int kRequestRatePage = 9;
constexpr int kRequestRewardedVideo = 11;
constexpr int kRequestSceneStarted = 12;
// Handled by the game itself: clears the two reward flags; the host is not called.
constexpr int kRequestClearRewardFlags = 13;
