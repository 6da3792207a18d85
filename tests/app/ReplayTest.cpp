// A recorded drive replayed through the whole form on the scripted platform:
// every presented picture and the tank at the end are compared with the
// committed record in replay_expected.txt.
//
// When the program's picture changes on purpose, run this test with
// PROJECT1_REGENERATE_REPLAY=1: it writes the record anew and a few of the
// frames as PPM files into PROJECT1_REPLAY_FRAMES (default: replay-frames in
// the working folder). Look at those frames before committing the record.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormRig.h"

namespace {

using namespace apptest;
using Picture = platform::fake::FakeDisplay::Picture;

// The drive, shared with the presenter's replay on the dummy driver.
const std::vector<KeyRun>& Script = RecordedDrive();
// Frames written for a person to look at when the record is made anew.
const int FramesToLookAt[] = {1, 40, 70, 145, 231, 300, 380, 410, 440};

// Hashes a picture so each frame can be compared with the record as one short value; a change in
// place, size or any single pixel changes the bytes fed in.
std::uint64_t Fnv1a(const Picture& p)
{
    // FNV-1a 64: start from the offset basis, then for each byte xor it in and multiply by the
    // prime, so the order of the bytes matters as well as their values.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](std::uint8_t byte) {
        h ^= byte;
        h *= 0x100000001b3ull;
    };
    // Place and size go first, each as four bytes from low to high; the cast to uint32 makes a
    // negative X such as -100 feed its two's-complement bytes.
    for (const int v : {p.X, p.Y, p.Width, p.Height})
        for (int k = 0; k < 4; ++k)
            add(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    // Each RGB565 pixel goes low byte first, the little-endian order the record's header states:
    // 0x1234 feeds 0x34, then 0x12.
    for (const std::uint16_t px : p.Pixels) {
        add(static_cast<std::uint8_t>(px & 0xFF));
        add(static_cast<std::uint8_t>(px >> 8));
    }
    return h;
}

// The record compares this line as a whole string, so the field order must match the header Write
// puts in the file; Started is written as 1 or 0.
std::string TankLine(const sim::TankState& t)
{
    std::ostringstream out;
    out << "tank " << t.TankX << " " << t.TankY << " " << t.Angle << " " << t.TrackFrame << " " << t.Speed
        << " " << t.StepX << " " << t.StepY << " " << (t.Started ? 1 : 0);
    return out.str();
}

// Sixteen hex digits and the terminating null fill the 17 chars; zero padding keeps every checksum
// the same width, so 0xab becomes 00000000000000ab.
std::string Hex(std::uint64_t h)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Built by Replay from a run and by Read from the committed file, so the two can be compared field
// by field.
struct Record {
    std::vector<std::string> Frames; // checksums in hex, in order
    std::string Tank;
};

// Each call runs the whole scripted drive on a fresh rig; an empty message-box list shows the
// drive raised no error along the way.
Record Replay()
{
    FormRig rig;
    rig.Start();
    rig.Drive(Script);
    EXPECT_TRUE(rig.fake.MessageBox.Boxes.empty());
    Record r;
    for (const Picture& p : rig.fake.Display.Shown)
        r.Frames.push_back(Hex(Fnv1a(p)));
    r.Tank = TankLine(Tank);

    if (std::getenv("PROJECT1_REGENERATE_REPLAY")) {
        const char* dir = std::getenv("PROJECT1_REPLAY_FRAMES");
        // An unset or empty variable falls back to replay-frames.
        const std::filesystem::path folder = dir && *dir ? dir : "replay-frames";
        std::filesystem::create_directories(folder);
        for (const int n : FramesToLookAt) {
            // The numbers are 1-based tick numbers; any past the pictures actually shown are
            // skipped, so a shorter drive writes fewer files.
            if (n < 1 || static_cast<std::size_t>(n) > rig.fake.Display.Shown.size())
                continue;
            const Picture& p = rig.fake.Display.Shown[static_cast<std::size_t>(n - 1)];
            std::ofstream out(folder / ("frame" + std::to_string(n) + ".ppm"), std::ios::binary);
            out << "P6\n" << p.Width << " " << p.Height << "\n255\n";
            for (const std::uint16_t px : p.Pixels) {
                // Each channel is widened to 8 bits by shifting left and copying its top bits into
                // the freed low bits, so full scale reaches 255: r5 = 31 gives 248 | 7 = 255, and
                // 0 stays 0.
                const int r5 = px >> 11, g6 = (px >> 5) & 63, b5 = px & 31;
                out.put(static_cast<char>(r5 << 3 | r5 >> 2));
                out.put(static_cast<char>(g6 << 2 | g6 >> 4));
                out.put(static_cast<char>(b5 << 3 | b5 >> 2));
            }
        }
        std::printf("frames to look at written to %s\n", folder.string().c_str());
    }
    return r;
}

// Found through __FILE__, so the record sits beside this source whatever the working folder is.
const std::filesystem::path RecordFile =
    std::filesystem::path(__FILE__).parent_path() / "replay_expected.txt";

// Frames are numbered from 1 so that Read can check they come in sequence.
void Write(const Record& r)
{
    std::ofstream out(RecordFile);
    out << "# The drive of ReplayTest.cpp: FNV-1a 64 of every presented picture (its\n"
           "# place and size, then its RGB565 pixels, little-endian), in order, then the\n"
           "# tank as the last tick left it: x y angle trackframe speed stepx stepy started.\n"
           "# Made anew with PROJECT1_REGENERATE_REPLAY=1, after looking at the frames.\n";
    for (std::size_t k = 0; k < r.Frames.size(); ++k)
        out << "frame " << k + 1 << " " << r.Frames[k] << "\n";
    out << r.Tank << "\n";
}

// r should start empty, since each frame number is checked against r.Frames.size() + 1. Returns
// false on a missing file, an unknown first word or a frame out of sequence.
bool Read(Record& r)
{
    std::ifstream in(RecordFile);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "frame") {
            std::size_t n = 0;
            std::string sum;
            fields >> n >> sum;
            // A skipped, repeated or reordered frame, or a number that fails to parse and leaves n
            // at 0, makes the record malformed.
            if (n != r.Frames.size() + 1)
                return false;
            r.Frames.push_back(sum);
        } else if (word == "tank") {
            // The whole line, "tank" included, is kept, to compare directly with TankLine's
            // output.
            r.Tank = line;
        } else {
            return false;
        }
    }
    return true;
}

TEST(Replay, TheRecordedDriveShowsTheRecordedPictures)
{
    const Record actual = Replay();
    int ticks = 0;
    for (const KeyRun& run : Script)
        ticks += run.Ticks;
    // Runs of 30 and 10 ticks, for example, must give exactly 40 checksums.
    ASSERT_EQ(actual.Frames.size(), static_cast<std::size_t>(ticks)) << "one picture per tick";

    if (std::getenv("PROJECT1_REGENERATE_REPLAY")) {
        Write(actual);
        // Skipping rather than passing marks the run as unchecked, since a record just written
        // would only match itself.
        GTEST_SKIP() << "record written anew to " << RecordFile;
    }

    Record expected;
    ASSERT_TRUE(Read(expected)) << RecordFile << " is missing or malformed";
    ASSERT_EQ(actual.Frames.size(), expected.Frames.size());
    int differing = 0;
    std::size_t first = 0;
    // Counts every differing frame but keeps only the first, as a 1-based tick; the post-increment
    // makes the test true only at the first mismatch.
    for (std::size_t k = 0; k < actual.Frames.size(); ++k)
        if (actual.Frames[k] != expected.Frames[k] && differing++ == 0)
            first = k + 1;
    EXPECT_EQ(differing, 0) << "the first differing picture is that of tick " << first;
    EXPECT_EQ(actual.Tank, expected.Tank);
}

} // namespace
