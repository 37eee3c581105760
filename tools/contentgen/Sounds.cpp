/*
 * Synthesises short sound effects as arrays of samples and turns each into an MP3. A generator
 * fills a Samples vector, mostly through render, and all but the looping engine finish with
 * fadeEnds. writeSounds runs the generators in turn, has writeWav store the samples as a temporary
 * WAV, and passes that to encodeMp3, which waits for the external lame program to finish.
 */
#include "Sounds.h"

#include "Paint.h"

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

// Short linear fades at both ends so no effect starts or stops with a click.
void fadeEnds(Samples& s, double seconds) {
    // Capping n at half the clip keeps the two fades from overlapping, and an empty clip skips the
    // loop and its division. For 0.002 s n is 88, and at i = 0 the gain is 0, so the first and
    // last samples become zero.
    size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        double g = static_cast<double>(i) / n;
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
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

// Every partial is a whole multiple of 1/4.8 Hz, so the 4.8 s clip loops without a seam.
Samples engine() {
    const double base = 55.0; // 264 cycles in 4.8 s
    Rng rng(17);
    const size_t length = static_cast<size_t>(4.8 * kRate);
    const size_t fade = kRate / 10;
    std::vector<double> noise(length + fade);
    double lp = 0;
    for (double& v : noise) {
        lp += 0.08 * (rng.range(-1, 1) - lp);
        v = lp;
    }
    // the head fades in from the noise that follows the end, so the end runs on into the head
    for (size_t i = 0; i < fade; ++i) {
        double g = static_cast<double>(i) / fade;
        // At i = 0 this is exactly noise[length], the value generated right after the last one
        // kept, so the noise has no jump at the loop point. fadeEnds would put a dip there
        // instead.
        noise[i] = noise[i] * g + noise[length + i] * (1 - g);
    }
    Samples s(length);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double firing = 0.55 + 0.45 * std::pow(0.5 + 0.5 * sine(base * 0.5, t), 3);
        double tone = 0.5 * sine(base, t) + 0.3 * sine(base * 2, t + 0.001) + 0.18 * sine(base * 3, t) +
                      0.1 * sine(base * 5, t) + 0.05 * sine(base * 7, t);
        double wobble = 1 + 0.08 * sine(1 / 4.8 * 5, t);
        s[i] = 0.45 * firing * wobble * tone + 0.5 * noise[i] * firing;
    }
    return s;
}

Samples warning() {
    Samples s = render(1.0, [](double t, size_t) {
        // Four slots of 0.25 s, each 0.18 s of tone and then silence. At t = 0.3, beep is 1 and
        // local 0.05, so the pitch is 660 and the envelope is fully open.
        int beep = static_cast<int>(t / 0.25);
        double local = t - beep * 0.25;
        if (local > 0.18) {
            return 0.0;
        }
        double f = beep % 2 == 0 ? 880 : 660;
        double env = std::min(1.0, local / 0.01) * std::min(1.0, (0.18 - local) / 0.02);
        double square = std::tanh(4 * sine(f, t));
        return 0.45 * env * square;
    });
    fadeEnds(s, 0.003);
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
    const std::pair<const char*, Samples (*)()> sounds[] = {{"button", button},      {"engine", engine},
                                                            {"warning", warning},    {"crack", crack},
                                                            {"pick_fuel", pickFuel}, {"coin", coin}};
    for (const auto& [name, make] : sounds) {
        const std::string wav = dir + "/" + name + ".wav";
        const std::string mp3 = dir + "/" + name + ".mp3";
        bool ok = writeWav(wav, make()) && encodeMp3(wav, mp3);
        // The WAV goes whether or not encoding worked. After a failure, the MP3s of earlier sounds
        // stay in dir.
        std::remove(wav.c_str());
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace contentgen
