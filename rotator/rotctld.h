// The rotator, through Hamlib's rotctld and its text protocol over TCP.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "rotator/netsocket.h"

namespace antscan {

struct Rotator {
    NetSocket sock;
    std::string address;  // host:port, for messages
    std::string rx;       // received bytes not yet taken
    bool seen = false;    // a position has been read: later azimuths are followed from it
    double azimuth = 0;   // the last azimuth read, continuous in the rotator's frame
};

// How long rotctld may take to answer one command.
inline constexpr int rotatoranswerms = 5000;

// Connects to rotctld at host:port; throws naming the address when it does not answer.
Rotator rotatorconnect(const std::string& host, const std::string& port);

// The rotator's identity, as rotctld reports it ("_").
std::string rotatorinfo(Rotator& rot);

// Where the antenna points, in degrees.
struct Position {
    double azimuth = 0;
    double elevation = 0;
};

// The directions the rotator can be sent to, as rotctld reports them ("\dump_state"). A rotator
// that does not say is taken to have no limits.
struct RotatorRange {
    double minaz = -std::numeric_limits<double>::infinity();
    double maxaz = std::numeric_limits<double>::infinity();
    double minel = -std::numeric_limits<double>::infinity();
    double maxel = std::numeric_limits<double>::infinity();
    bool known = false;   // rotctld reported the azimuth range
    bool azonly = false;  // the rotator turns in azimuth only
};

// The range as rotctld reports it when asked.
RotatorRange rotatorrange(Rotator& rot);

// The range from the lines of rotctld's answer to "\dump_state" (key=value lines up to "done").
RotatorRange parserange(const std::vector<std::string>& lines);

// The position now ("p"). The azimuth is followed continuously from the first one read (see
// rotator/azimuth.h), so that every position the program holds is in the rotator's own frame.
Position rotatorposition(Rotator& rot);

// Moves the frame the azimuth is followed in by whole turns: for a controller found to stand, in
// its own frame, a number of turns from where its report was taken to be.
void rotatorrebase(Rotator& rot, double turns);

// The same in two halves, so that a poll can be sent and its answer taken at the next poll without
// waiting for it in between: the position is that of the moment the question went out.
void rotatoraskposition(Rotator& rot);
Position rotatorreadposition(Rotator& rot);

// Sends the rotator towards the azimuth, keeping the elevation given ("P az el").
void rotatorset(Rotator& rot, double azimuth, double elevation);

// Stops the rotator ("S").
void rotatorstop(Rotator& rot);

void rotatorclose(Rotator& rot);

// What a Hamlib error code (the n of "RPRT -n") means.
std::string hamliberror(int code);

}  // namespace antscan
