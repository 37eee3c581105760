#pragma once

#include "game/record/RunCheck.h"
#include "game/record/RunRecorder.h"
#include "game/record/RunRecording.h"
#include "game/run/Run.h"
#include "game/run/RunSetup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Proves a recorded run by playing it again on the run core alone: no scene, no layout, no renderer. The
// run is set up as the recording says (records, pick-up seed, physics clock, visible area), every
// recorded event goes in before the tick it came before, every tick runs for its recorded interval, and
// every digest the new run records is compared with the recorded one. The content (the map's road, the
// body shapes and the pictures' sheets) comes from the files FileUtils finds.
class RecordingProof {
public:
    using Status = RunCheck::Status;

    explicit RecordingProof(RunRecording recording);
    ~RecordingProof();
    RecordingProof(const RecordingProof&) = delete;
    RecordingProof& operator=(const RecordingProof&) = delete;

    // Plays the whole recording, or `tickLimit` ticks of it; Matched or Diverged, with message() saying
    // how, or Running when the limit came first.
    Status prove(uint32_t tickLimit = UINT32_MAX);
    // The same a tick at a time: begin() sets the run up (false when it cannot be), each tick() plays one
    // recorded tick and returns false once the verdict is in.
    bool begin();
    bool tick();
    // The run being proven; null before begin().
    const Run* run() const { return m_run.get(); }

    Status status() const { return m_check.status(); }
    const std::string& message() const { return m_check.message(); }
    const RunRecording& recording() const { return m_recording; }
    uint32_t ticksSeen() const { return m_check.ticksSeen(); }

    // The sizes of car `carId`'s pictures and of the pick-ups, read from the sprite sheets' files.
    static RunPictures picturesOfContent(int carId);
    // The setup a recording was made from, with the pictures of the content.
    static RunSetup setupOf(const RunRecording& recording);

private:
    double intervalOfTick(uint32_t tick);

    RunRecording m_recording;
    RunCheck m_check; // of m_recording
    std::unique_ptr<Run> m_run;
    std::unique_ptr<RunRecorder> m_recorder;
    rr::Size m_visible;
    std::vector<InputRun>::const_iterator m_nextInput;
    uint32_t m_nNextInputTick = 0;
    bool m_bPaused = false;
    size_t m_nIntervalRun = 0;
    uint32_t m_nIntervalRunStart = 0;
};
