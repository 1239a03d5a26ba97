// GhostRecording: one ride of the player's vehicle as data: about 30 samples a second of the ride's
// time, each with the vehicle's pose and the control inputs, and the file form it is stored and
// shared in (the ghost of a level, a replay). Samples are quantised as they are taken (2 mm,
// 1/4096 of a quaternion component, 1 ms), so what plays back is exactly what is stored.
// The file: "ZVGR", a version byte, varint header (level, class, vehicle, score, sample count), then
// per sample a flag byte (inputs changed, cut, the change of the time step), the position and
// rotation as residuals from what the two samples before predict (four bytes of nibbles when all
// seven are small, else zigzag varints), the inputs only where they changed, and a CRC-32 of all
// before it. decode() checks every byte and answers why a blob is refused.
// Depends on engine/core/math.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace game {

struct GhostInputs {
    float steer = 0;     // -1 .. 1
    float throttle = 0;  // 0 .. 1
    float brake = 0;     // 0 .. 1
    float handbrake = 0; // 0 .. 1
    float boost = 1;     // 1 .. 2.5
};

struct GhostPose {
    engine::Vec3 position{};
    engine::Quat rotation{};
    GhostInputs inputs;
};

class GhostRecording {
public:
    static constexpr double sampleInterval = 1.0 / 30;
    static constexpr std::uint32_t maxSamples = 200000;  // over an hour and a half of ride

    struct Sample {
        std::int32_t ms = 0;      // ride time
        std::int32_t pos[3]{};    // steps of 2 mm
        std::int16_t rot[4]{};    // quaternion x y z w in 1/4096
        std::uint8_t in[5]{};     // steer (+127), throttle, brake, handbrake, boost ((b-1)/1.5)
        bool cut = false;         // not reached from the sample before (a new vehicle was put down)
    };

    int level = 0;
    int vehicleClass = 0;
    int vehicle = 0;
    int score = 0;

    void clear() { samples_.clear(); }
    void reserve(std::size_t n) { samples_.reserve(n); }
    // Appends a sample at `seconds` of ride time; a time before the last sample's is moved up to it.
    void add(double seconds, engine::Vec3 position, engine::Quat rotation, const GhostInputs& inputs, bool cut);
    bool empty() const { return samples_.empty(); }
    std::size_t sampleCount() const { return samples_.size(); }
    const std::vector<Sample>& samples() const { return samples_; }
    double duration() const { return samples_.empty() ? 0 : samples_.back().ms / 1000.0; }
    // The pose at `seconds` of ride time, between the two samples around it; across a cut the
    // earlier pose holds until the cut. Before the first and after the last sample, those.
    GhostPose at(double seconds) const;
    GhostPose poseOf(const Sample& s) const;

    std::string encode() const;
    // Null with `why` set when the bytes are not a recording this game wrote intact.
    static std::optional<GhostRecording> decode(std::string_view bytes, std::string& why);

private:
    std::vector<Sample> samples_;
};

std::uint32_t crc32(std::string_view bytes);

}  // namespace game
