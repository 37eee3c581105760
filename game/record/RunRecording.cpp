/*
 * Turns a run recording into bytes and back, and moves those bytes to and from disk. encode() and
 * decode() pass through the fields in the same order, using Writer and Reader, so a change to one
 * needs the matching change in the other. Reader remembers a failure, which lets decode() read
 * many fields before it tests for one. Files go through a size-limited read, then decode(), then
 * validate(); writing goes through a temporary file and a rename. The running hash behind the
 * recordings' digests is at the end.
 */
#include "game/record/RunRecording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Eight bytes, with a line end and a DOS end-of-file: a file mangled by a text-mode copy is caught at once.
constexpr unsigned char kMagic[8] = {'R', 'R', 'R', 'U', 'N', '\r', '\n', 0x1a};
constexpr size_t kMaxBuildKind = 32;

// Appends to a vector it only refers to, so the vector must outlive the writer.
class Writer {
public:
    explicit Writer(std::vector<unsigned char>& out) : m_out(out) {}
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        m_out.insert(m_out.end(), p, p + size);
    }
    // Seven bits a byte, lowest first; the top bit says that more follow. 300 becomes 0xAC 0x02,
    // and 0 still takes one byte.
    void varint(uint64_t value) {
        while (value >= 0x80) {
            m_out.push_back(static_cast<unsigned char>(value | 0x80));
            value >>= 7;
        }
        m_out.push_back(static_cast<unsigned char>(value));
    }
    // Signed values zig-zag coded, so a damaged record's negative number stays small and readable.
    void svarint(int64_t value) {
        // Maps 0, -1, 1, -2 to 0, 1, 2, 3. The right shift spreads the sign over all bits, which
        // flips the doubled value of a negative number.
        varint((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
    }
    void u64(uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            // Shifting the bytes out puts the lowest first whatever the byte order of the machine.
            m_out.push_back(static_cast<unsigned char>(value >> (8 * i)));
        }
    }
    void u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_out.push_back(static_cast<unsigned char>(value >> (8 * i)));
        }
    }
    void f32(float value) {
        uint32_t bits;
        // Copies the bit pattern, so the value comes back exactly, with no rounding through text.
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    void f64(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u64(bits);
    }

private:
    std::vector<unsigned char>& m_out;
};

// Reads what Writer wrote, within the given bytes. Once a read has failed the reader stays failed
// and stops moving, and the number reads give 0, so callers may read on and test failed() later.
class Reader {
public:
    Reader(const unsigned char* data, size_t size) : m_p(data), m_end(data + size) {}
    bool failed() const { return m_failed; }
    size_t left() const { return static_cast<size_t>(m_end - m_p); }
    bool bytes(void* out, size_t size) {
        // On failure nothing is copied, so the number readers below clear their buffers first.
        if (m_failed || left() < size) {
            m_failed = true;
            return false;
        }
        std::memcpy(out, m_p, size);
        m_p += size;
        return true;
    }
    uint64_t varint() {
        uint64_t value = 0;
        // Ten bytes at most, enough for 64 bits. If the tenth still announces another, the value
        // is refused instead of read on without end.
        for (int shift = 0; shift < 64; shift += 7) {
            unsigned char byte = 0;
            if (!bytes(&byte, 1)) {
                return 0;
            }
            value |= uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80)) {
                return value;
            }
        }
        m_failed = true;
        return 0;
    }
    // A varint that must fit `high`; anything larger marks the file as broken.
    uint32_t bounded(uint64_t high) {
        // The result is cut to 32 bits, so `high` should be no larger than UINT32_MAX.
        const uint64_t value = varint();
        if (value > high) {
            m_failed = true;
            return 0;
        }
        return static_cast<uint32_t>(value);
    }
    int svarint() {
        const uint64_t raw = varint();
        // Undoes the zig-zag: raw 3 gives 1 ^ -1 = -2.
        const int64_t value = static_cast<int64_t>(raw >> 1) ^ -static_cast<int64_t>(raw & 1);
        if (value < INT32_MIN || value > INT32_MAX) {
            m_failed = true;
            return 0;
        }
        return static_cast<int>(value);
    }
    uint64_t u64() {
        unsigned char b[8] = {};
        bytes(b, 8);
        uint64_t value = 0;
        // The lowest byte comes first in the file, so the value is built from the last byte down.
        for (int i = 7; i >= 0; --i) {
            value = value << 8 | b[i];
        }
        return value;
    }
    uint32_t u32() {
        unsigned char b[4] = {};
        bytes(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    float f32() {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double f64() {
        const uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    bool m_failed = false;
};

// ---- The clock section (format version 2), after the flags --------------------------------------------
//
// first press:  varint   0 when the run had no pedal press, else its physics step + 1
// tick runs:    varint count, then per run: varint length (1 or more ticks), varint code; code 0: an f64
//               interval follows; code c > 0: the interval is c - 1 microseconds (c - 1 over 10^6 in
//               double precision, as the runner computes a wall-clock frame)

constexpr uint64_t kMaxMicros = static_cast<uint64_t>(RunRecording::kMaxTickInterval * 1e6);

// Gives the short code only when dividing the whole microseconds gives back the very same double.
// 0.016 s becomes code 16001; 1/60 s rounds to 16667 microseconds, which is not equal to it, so it
// gets code 0 and is stored in full. The added 1 keeps code 0 free for that.
uint64_t microsCode(double interval) {
    const double micros = std::round(interval * 1e6);
    if (micros >= 0 && micros <= double(kMaxMicros) && micros / 1e6 == interval) {
        return static_cast<uint64_t>(micros) + 1;
    }
    return 0;
}

void writeClockSection(Writer& w, const RunRecording& rec) {
    w.varint(rec.firstPressStep < 0 ? 0 : static_cast<uint64_t>(rec.firstPressStep) + 1);
    w.varint(rec.tickIntervals.size());
    for (const TickIntervalRun& run : rec.tickIntervals) {
        w.varint(run.length);
        const uint64_t code = microsCode(run.interval);
        w.varint(code);
        if (code == 0) {
            w.f64(run.interval);
        }
    }
}

// Needs rec.ticks and rec.steps already read, as it checks against both. When the bytes run out it
// still returns true, and decode() reports the damage from r.failed().
bool readClockSection(Reader& r, RunRecording& rec, std::string& error) {
    const uint64_t firstPress = r.bounded(uint64_t(rec.steps) + 1);
    rec.firstPressStep = static_cast<int64_t>(firstPress) - 1;
    // Each run takes at least two bytes.
    const uint32_t count = r.bounded(r.left() / 2);
    rec.tickIntervals.resize(count);
    // Summed in 64 bits: the 32-bit lengths of a damaged file could wrap round and match the tick
    // count by chance.
    uint64_t ticks = 0;
    for (TickIntervalRun& run : rec.tickIntervals) {
        run.length = r.bounded(UINT32_MAX);
        const uint64_t code = r.bounded(kMaxMicros + 1);
        // The same division as in microsCode(), so the interval is restored bit for bit.
        run.interval = code == 0 ? r.f64() : static_cast<double>(code - 1) / 1e6;
        if (r.failed()) {
            break;
        }
        // Written as a negated range so that a NaN, which fails both comparisons, is refused as
        // well.
        if (run.length == 0 || !(run.interval >= 0 && run.interval <= RunRecording::kMaxTickInterval)) {
            error = "the recording's clock holds an empty run or a frame interval out of range";
            return false;
        }
        ticks += run.length;
    }
    if (!r.failed() && ticks != rec.ticks) {
        error = "the recording's clock covers " + std::to_string(ticks) + " ticks, the run " +
                std::to_string(rec.ticks);
        return false;
    }
    return true;
}

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        // A failed open leaves a negative descriptor, which must not be closed.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same descriptor a second time.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The whole of a regular file of at most RecordingLimits::kMaxFileBytes. Opened without blocking, so a
// FIFO (no writer) or a device under a recording's name is refused at once rather than waited on or read
// for ever; a file that grows past the limit while it is read is refused too.
bool readBounded(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info = {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the name is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    constexpr size_t limit = RecordingLimits::kMaxFileBytes;
    if (static_cast<uint64_t>(info.st_size) > limit) {
        error = path + ": " + std::to_string(info.st_size) + " bytes, more than a recording holds (" +
                std::to_string(limit) + ")";
        return false;
    }
    // One byte more than the reported size: an unchanged file leaves room for the read that
    // returns 0 at its end, while a full buffer shows that the file has grown.
    data.resize(static_cast<size_t>(info.st_size) + 1);
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
        // A signal interrupted the read before any data came; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
        // Doubles a full buffer, but never beyond limit + 1 bytes. That one extra byte is enough
        // to tell below that the file is too long.
        if (got == data.size() && data.size() <= limit) {
            data.resize(std::min(limit + 1, data.size() * 2));
        }
    }
    if (got > limit) {
        error = path + ": more than " + std::to_string(limit) + " bytes, more than a recording holds";
        return false;
    }
    data.resize(got);
    return true;
}

} // namespace

std::vector<unsigned char> RunRecording::encode() const {
    // Begun with the magic rather than written through the writer: GCC 12 at -O3 takes the first insert
    // into the empty vector for an overflow.
    std::vector<unsigned char> out(std::begin(kMagic), std::end(kMagic));
    // An estimate to save regrowth; the clock section is not counted, and the vector still grows
    // if it is short.
    out.reserve(128 + inputs.size() * 3 + checkpoints.size() * 11 + poses.size() * sizeof(CarPose));
    Writer w(out);
    // Writes the recording's own version, so one read as version 1 is encoded as version 1 again,
    // without a clock section.
    w.u32(formatVersion);
    w.varint(buildKind.size());
    w.bytes(buildKind.data(), buildKind.size());
    w.varint(static_cast<uint64_t>(mapId));
    w.varint(static_cast<uint64_t>(carId));
    for (int level : levels) {
        w.svarint(level);
    }
    w.svarint(mapBest);
    w.svarint(carBest);
    w.u64(randomSeed);
    w.f64(accumulator);
    w.f64(frameInterval);
    w.varint(static_cast<uint64_t>(frameWidth));
    w.varint(static_cast<uint64_t>(frameHeight));
    w.f32(visibleWidth);
    w.f32(visibleHeight);
    w.u64(terrainDigest);
    w.u64(shapesDigest);
    // Poses carry no step numbers, so their spacing is stored for decode() to compare with its
    // own.
    w.varint(kCheckpointInterval);
    w.varint(kPoseInterval);
    w.varint(inputs.size());
    for (const InputRun& run : inputs) {
        w.varint(static_cast<uint64_t>(run.event));
        w.varint(run.length);
    }
    w.varint(checkpoints.size());
    for (const StateCheckpoint& checkpoint : checkpoints) {
        w.varint(checkpoint.step);
        w.u64(checkpoint.digest);
    }
    w.varint(poses.size());
    for (const CarPose& pose : poses) {
        for (int part = 0; part < kPosePartCount; ++part) {
            w.f32(pose.x[part]);
            w.f32(pose.y[part]);
            w.f32(pose.angle[part]);
        }
    }
    w.varint(ticks);
    w.varint(steps);
    w.varint(static_cast<uint64_t>(endCode));
    w.svarint(distance);
    w.svarint(coins);
    w.u64(endDigest);
    w.varint(flags);
    if (formatVersion >= 2) {
        writeClockSection(w, *this);
    }
    return out;
}

// Fills a local recording and moves it to `out` only at the end, so `out` is untouched when this
// returns false. The version is checked before other fields because the layout depends on it.
bool RunRecording::decode(const unsigned char* data, size_t size, RunRecording& out, std::string& error) {
    unsigned char magic[sizeof kMagic] = {};
    Reader r(data, size);
    if (!r.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        error = "not a run recording";
        return false;
    }
    const uint32_t version = r.u32();
    if (version < kOldestFormatVersion || version > kFormatVersion) {
        error = "recording format " + std::to_string(version) + ", this build reads formats " +
                std::to_string(kOldestFormatVersion) + " to " + std::to_string(kFormatVersion);
        return false;
    }
    RunRecording rec;
    rec.formatVersion = version;
    // The length is bounded before the resize; a broken one gives 0 and an empty string.
    rec.buildKind.resize(r.bounded(kMaxBuildKind));
    r.bytes(rec.buildKind.data(), rec.buildKind.size());
    // Only the upper end is checked here. A 0 passes, and is refused at the end of decode().
    rec.mapId = static_cast<int>(r.bounded(6));
    rec.carId = static_cast<int>(r.bounded(3));
    for (int& level : rec.levels) {
        level = r.svarint();
    }
    rec.mapBest = r.svarint();
    rec.carBest = r.svarint();
    rec.randomSeed = r.u64();
    rec.accumulator = r.f64();
    rec.frameInterval = r.f64();
    rec.frameWidth = static_cast<int>(r.bounded(100000));
    rec.frameHeight = static_cast<int>(r.bounded(100000));
    rec.visibleWidth = r.f32();
    rec.visibleHeight = r.f32();
    rec.terrainDigest = r.u64();
    rec.shapesDigest = r.u64();
    const uint64_t checkpointInterval = r.varint();
    const uint64_t poseInterval = r.varint();
    // A failed reader returns zeros, which would look like wrong intervals, so that case is left
    // to the truncation message below.
    if (!r.failed() && (checkpointInterval != kCheckpointInterval || poseInterval != kPoseInterval)) {
        error = "unexpected checkpoint or pose interval";
        return false;
    }
    // Every count is checked against the bytes left, so a damaged count cannot ask for gigabytes.
    const uint32_t inputCount = r.bounded(r.left() / 2);
    rec.inputs.resize(inputCount);
    for (InputRun& run : rec.inputs) {
        // Resume is the highest event, so the cast can only give a declared one.
        run.event = static_cast<RunEvent>(r.bounded(static_cast<uint64_t>(RunEvent::Resume)));
        run.length = r.bounded(UINT32_MAX);
    }
    // At least nine bytes each: a step varint of one or more and an eight-byte digest.
    const uint32_t checkpointCount = r.bounded(r.left() / 9);
    rec.checkpoints.resize(checkpointCount);
    for (StateCheckpoint& checkpoint : rec.checkpoints) {
        checkpoint.step = r.bounded(UINT32_MAX);
        checkpoint.digest = r.u64();
    }
    // A pose is three four-byte floats for each of five parts, exactly 60 bytes.
    const uint32_t poseCount = r.bounded(r.left() / (kPosePartCount * 12));
    rec.poses.resize(poseCount);
    for (CarPose& pose : rec.poses) {
        for (int part = 0; part < kPosePartCount; ++part) {
            pose.x[part] = r.f32();
            pose.y[part] = r.f32();
            pose.angle[part] = r.f32();
        }
    }
    rec.ticks = r.bounded(UINT32_MAX);
    rec.steps = r.bounded(UINT32_MAX);
    rec.endCode = static_cast<int>(r.bounded(3));
    rec.distance = r.svarint();
    rec.coins = r.svarint();
    rec.endDigest = r.u64();
    rec.flags = r.bounded(UINT32_MAX);
    // Version 1 files end at the flags. This has to follow the ticks and steps, which the clock
    // section is checked against.
    if (version >= 2 && !r.failed() && !readClockSection(r, rec, error)) {
        return false;
    }
    // One test covers the reads above, since a failure stays set.
    if (r.failed()) {
        error = "the recording is truncated or damaged";
        return false;
    }
    if (r.left() != 0) {
        error = "the recording has " + std::to_string(r.left()) + " bytes after its end";
        return false;
    }
    if (rec.mapId < 1 || rec.carId < 1) {
        error = "the recording names no map or car";
        return false;
    }
    out = std::move(rec);
    return true;
}

void RunRecording::addTickInterval(double interval) {
    // Compares exactly, so even a tiny difference starts a new run: 0.016, 0.016, 0.017 gives
    // lengths 2 and 1. A full length also starts a new run rather than wrapping to 0.
    if (!tickIntervals.empty() && tickIntervals.back().interval == interval &&
        tickIntervals.back().length < UINT32_MAX) {
        ++tickIntervals.back().length;
    } else {
        tickIntervals.push_back({interval, 1});
    }
}

// With no pedal press this gives the end of the run: the step count in version 2, the sum of the
// input lengths in version 1. There, a None run of 10 followed by GasDown gives 10.
uint32_t RunRecording::startStep() const {
    if (formatVersion >= 2) {
        return firstPressStep < 0 ? steps : static_cast<uint32_t>(firstPressStep);
    }
    uint32_t tick = 0;
    for (const InputRun& input : inputs) {
        if (input.event == RunEvent::GasDown || input.event == RunEvent::BrakeDown) {
            return tick;
        }
        tick += input.length;
    }
    return tick;
}

bool RunRecording::readFile(const std::string& path, RunRecording& out, std::string& error) {
    std::vector<unsigned char> data;
    if (!readBounded(path, data, error)) {
        return false;
    }
    // validate() runs on the filled `out`, so its contents may be used only when this returns
    // true.
    if (!decode(data.data(), data.size(), out, error) || !out.validate(error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool RunRecording::writeFile(const std::string& path, std::string& error) const {
    const std::vector<unsigned char> data = encode();
    // In the same directory as the target, which keeps the rename within one file system.
    const std::string temp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Pushes out buffered bytes so that a failed write, such as on a full disk, shows in the
        // test below.
        out.flush();
        if (!out) {
            error = "cannot write " + temp;
            // A failed removal neither throws nor hides the write error.
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot rename " + temp + " to " + path + ": " + ec.message();
        // The message already holds the rename's error, so `ec` can be reused here.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

void Digest::add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        // Each byte is mixed in before the multiply, so order counts. Calls run on from each
        // other: "ab" then "c" gives the same hash as "abc", so callers who need the boundary must
        // add a length.
        m_hash = (m_hash ^ p[i]) * 0x100000001b3ull;
    }
}

void Digest::addFloat(float value) {
    uint32_t bits;
    // Hashes the bits, not the number, so a difference in the last place shows, and 0.0 and -0.0
    // differ.
    std::memcpy(&bits, &value, sizeof bits);
    add(&bits, sizeof bits);
}

void Digest::addInt(int64_t value) {
    add(&value, sizeof value);
}

uint64_t Digest::ofBytes(const void* data, size_t size) {
    Digest digest;
    digest.add(data, size);
    return digest.value();
}
