#include "Sounds.h"

#include "Paint.h"
#include "tools/common/Loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace contentgen {

namespace {

constexpr int kRate = 44100;
// The samples are written at 32000 of 32767; the peak leaves room for the encoder's ripple.
constexpr double kMaxPeak = 0.9;
using Samples = std::vector<double>;

// Calls fn once per sample in rising order of time. Generators that carry a filter value, a phase
// or random draws from one call to the next depend on that order. The length is cut to whole
// samples: 0.1 s gives 4410.
Samples render(double seconds, const std::function<double(double t, size_t i)>& fn) {
    Samples s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = fn(static_cast<double>(i) / kRate, i);
    }
    return s;
}

double sine(double f, double t) {
    return std::sin(2 * M_PI * f * t);
}

// Short linear fades at both ends so no effect starts or stops with a click: the head's as given (a few
// ms, so the sound starts at once), the tail's at least 10 ms.
void fadeEnds(Samples& s, double seconds) {
    const size_t head = std::min(s.size() / 2, static_cast<size_t>(seconds * kRate));
    const size_t tail = std::min(s.size() / 2, static_cast<size_t>(std::max(seconds, 0.01) * kRate));
    for (size_t i = 0; i < head; ++i) {
        s[i] *= static_cast<double>(i) / head;
    }
    for (size_t i = 0; i < tail; ++i) {
        s[s.size() - 1 - i] *= static_cast<double>(i) / tail;
    }
}

Samples button() {
    Samples s = render(0.1, [](double t, size_t) {
        // sine multiplies f by t, so the heard pitch falls twice as fast as f: over 0.1 s f goes
        // from 1100 to 600, but the pitch from 1100 to 100 Hz.
        double f = 1100 - 5000 * t;
        return 0.7 * std::exp(-t * 45) * sine(f, t) + 0.2 * std::exp(-t * 90) * sine(2 * f, t);
    });
    fadeEnds(s, 0.002);
    return s;
}

// The engine at idle; the game raises its pitch by up to an octave and a half as the motor speeds up.
// Every partial is a whole multiple of 1/4.8 Hz, so the 4.8 s clip loops without a seam: the firing
// tone's harmonics of 55 Hz (264 cycles), its half-speed pulse (132) and the wobble (5). Most of the
// energy sits above 500 Hz, in two broad resonances, where a phone's speaker still plays it.
Samples engine() {
    const double base = 55.0;
    const double loop = 4.8;
    Rng rng(17);
    const size_t length = static_cast<size_t>(loop * kRate);
    std::vector<double> amplitude, phase;
    for (int n = 1; n * base < 4000; ++n) {
        const double f = n * base;
        const double body = 1.0 / std::pow(n, 0.9);
        const double resonance =
            2.2 * std::exp(-std::pow((f - 900) / 380, 2)) + 1.3 * std::exp(-std::pow((f - 1900) / 600, 2));
        amplitude.push_back(body * (0.35 + resonance));
        phase.push_back(rng.range(0, 2 * M_PI));
    }
    // Breath of the intake: band-limited noise made periodic by fading its head in from what follows its end.
    const size_t fade = kRate / 10;
    std::vector<double> noise(length + fade);
    double low = 0, lower = 0;
    for (double& v : noise) {
        const double white = rng.range(-1, 1);
        low += 0.45 * (white - low);
        lower += 0.06 * (white - lower);
        v = low - lower; // a band around 1-3 kHz
    }
    for (size_t i = 0; i < fade; ++i) {
        double g = static_cast<double>(i) / fade;
        noise[i] = noise[i] * g + noise[length + i] * (1 - g);
    }
    Samples s(length);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double tone = 0;
        for (size_t n = 0; n < amplitude.size(); ++n) {
            tone += amplitude[n] * std::sin(2 * M_PI * base * static_cast<double>(n + 1) * t + phase[n]);
        }
        const double firing = 0.6 + 0.4 * std::pow(0.5 + 0.5 * sine(base * 0.5, t), 2);
        const double wobble = 1 + 0.06 * sine(5 / loop, t);
        s[i] = firing * wobble * (0.12 * tone + 0.5 * noise[i]);
    }
    return s;
}

// Two soft alternating tones: heard, not harsh.
Samples warning() {
    Samples s = render(1.0, [](double t, size_t) {
        int beep = static_cast<int>(t / 0.25);
        double local = t - beep * 0.25;
        if (local > 0.18) {
            return 0.0;
        }
        double f = beep % 2 == 0 ? 880 : 660;
        double env = std::min(1.0, local / 0.015) * std::min(1.0, (0.18 - local) / 0.04);
        return 0.45 * env * (sine(f, t) + 0.2 * sine(2 * f, t));
    });
    fadeEnds(s, 0.003);
    return s;
}

// A bright horn-like note starting at `at` seconds, `length` long: a few harmonics, a quick attack and a
// decay; 0 outside it.
double hornNote(double f, double t, double at, double length) {
    const double u = t - at;
    if (u < 0 || u > length) {
        return 0;
    }
    const double env = std::min(1.0, u / 0.008) * std::exp(-u * 3.5) * std::min(1.0, (length - u) / 0.03);
    return env * (sine(f, u) + 0.5 * sine(2 * f, u) + 0.25 * sine(3 * f, u) + 0.12 * sine(4 * f, u));
}

// The fanfares: a task reached (two rising notes), a map unlocked (a rising arpeggio) and the end of the
// map (an arpeggio into a held chord). Each is short enough to end before the run's sounds are stopped.
Samples taskFanfare() {
    Samples s = render(0.45, [](double t, size_t) {
        return 0.5 * (hornNote(784, t, 0, 0.14) + hornNote(1047, t, 0.11, 0.34));
    });
    fadeEnds(s, 0.005);
    return s;
}

Samples unlockFanfare() {
    Samples s = render(0.75, [](double t, size_t) {
        const double notes[] = {523, 659, 784, 1047};
        double v = 0;
        for (int k = 0; k < 4; ++k) {
            v += hornNote(notes[k], t, 0.09 * k, k == 3 ? 0.48 : 0.16);
        }
        return 0.45 * v;
    });
    fadeEnds(s, 0.005);
    return s;
}

Samples finishFanfare() {
    Samples s = render(1.25, [](double t, size_t) {
        const double run[] = {392, 523, 659, 784};
        double v = 0;
        for (int k = 0; k < 4; ++k) {
            v += hornNote(run[k], t, 0.1 * k, 0.18);
        }
        for (double f : {523.0, 659.0, 784.0, 1047.0}) {
            v += 0.6 * hornNote(f, t, 0.4, 0.85);
        }
        return 0.35 * v;
    });
    fadeEnds(s, 0.005);
    return s;
}

Samples crack() {
    Rng rng(23);
    double lp = 0;
    Samples s = render(0.6, [&](double t, size_t) {
        double n = rng.range(-1, 1);
        lp += 0.35 * (n - lp);
        double crackle = rng.uniform() < 0.02 * std::exp(-t * 6) ? rng.range(-1, 1) : 0;
        double thump = std::exp(-t * 14) * sine(70 - 40 * t, t);
        return 0.9 * std::exp(-t * 9) * lp + 0.6 * thump + 0.8 * crackle;
    });
    fadeEnds(s, 0.003);
    return s;
}

Samples pickFuel() {
    double phase = 0;
    Samples s = render(0.42, [&](double t, size_t) {
        double f = 260 + 1500 * t * t / 0.42;
        // Summing the phase step by step makes f the true pitch at each moment, rising from 260 to
        // 890 Hz; sine(f, t) would sweep faster than f.
        phase += 2 * M_PI * f / kRate;
        double glug = 0.6 + 0.4 * sine(18, t);
        return 0.55 * glug * std::exp(-t * 2.5) * (std::sin(phase) + 0.3 * std::sin(2 * phase));
    });
    fadeEnds(s, 0.005);
    return s;
}

Samples coin() {
    Samples s = render(0.32, [](double t, size_t) {
        auto bell = [](double f, double u) {
            // The second note starts 0.07 s late; before that u is negative and the decay would
            // exceed 1, so the bell stays silent.
            if (u < 0) {
                return 0.0;
            }
            return std::exp(-u * 12) * (sine(f, u) + 0.35 * sine(2.76 * f, u) + 0.15 * sine(5.4 * f, u));
        };
        return 0.3 * bell(988, t) * (t < 0.08 ? 1.0 : 0.4) + 0.38 * bell(1319, t - 0.07);
    });
    fadeEnds(s, 0.003);
    return s;
}

// Scales a sound to the loudness asked for, as far as its peaks allow (kMaxPeak), and says so when they
// do not.
bool normalise(Samples& s, double target, const char* name) {
    std::vector<float> floats(s.begin(), s.end());
    const double now = toolsound::maxMomentaryLoudness(floats.data(), floats.size(), 1, kRate);
    if (!std::isfinite(now)) {
        std::fprintf(stderr, "contentgen: cannot measure the loudness of %s\n", name);
        return false;
    }
    double gain = std::pow(10.0, (target - now) / 20);
    double peak = 0;
    for (double v : s) {
        peak = std::max(peak, std::fabs(v));
    }
    if (peak * gain > kMaxPeak) {
        std::fprintf(stderr, "contentgen: %s held at %.1f LUFS by its peaks (asked %.1f)\n", name,
                     target + 20 * std::log10(kMaxPeak / (peak * gain)), target);
        gain = kMaxPeak / peak;
    }
    for (double& v : s) {
        v *= gain;
    }
    return true;
}

bool writeWav(const std::string& path, const Samples& s) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    auto u16 = [&out](uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own field: 36 header bytes plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (double v : s) {
        // 1.0 becomes 32000, within the 16-bit range. Negative values keep their two's complement
        // bits: -32000 is written as the bytes 00 83.
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000))));
    }
    return static_cast<bool>(out);
}

// Runs the encoder directly (no shell), so paths are never interpreted.
bool encodeMp3(const std::string& wav, const std::string& mp3) {
    std::vector<std::string> args{"lame", "--quiet", "-m", "m", "-b", "96", "--noreplaygain", wav, mp3};
    std::vector<char*> argv;
    for (auto& a : args) {
        // argv points into the strings of args, so args must neither change nor go away before the
        // spawn.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "contentgen: cannot run lame (is it installed?)\n");
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "contentgen: lame failed on %s\n", wav.c_str());
        return false;
    }
    return true;
}

} // namespace

bool writeSounds(const std::string& dir) {
    struct Sound {
        const char* name;
        Samples (*make)();
        double loudness; // LUFS, EBU R128 momentary maximum
    };
    const Sound sounds[] = {
        {"button", button, kEffectLoudness},       {"engine", engine, kEngineLoudness},
        {"warning", warning, kWarningLoudness},    {"crack", crack, kEffectLoudness},
        {"pick_fuel", pickFuel, kEffectLoudness},  {"coin", coin, kEffectLoudness},
        {"task", taskFanfare, kEffectLoudness},    {"unlock", unlockFanfare, kEffectLoudness},
        {"finish", finishFanfare, kEffectLoudness}};
    for (const Sound& sound : sounds) {
        const std::string wav = dir + "/" + sound.name + ".wav";
        const std::string mp3 = dir + "/" + sound.name + ".mp3";
        Samples samples = sound.make();
        if (!normalise(samples, sound.loudness, sound.name)) {
            return false;
        }
        bool ok = writeWav(wav, samples) && encodeMp3(wav, mp3);
        std::remove(wav.c_str());
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace contentgen
