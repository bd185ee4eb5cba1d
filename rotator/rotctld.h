// The rotator, through Hamlib's rotctld and its text protocol over TCP.
#pragma once

#include <string>

#include "rotator/netsocket.h"

namespace antscan {

struct Rotator {
    NetSocket sock;
    std::string address;  // host:port, for messages
    std::string rx;       // received bytes not yet taken
};

// How long rotctld may take to answer one command.
inline constexpr int rotatoranswerms = 5000;

// Connects to rotctld at host:port; throws naming the address when it does not answer.
Rotator rotatorconnect(const std::string& host, const std::string& port);

// The rotator's identity, as rotctld reports it ("_").
std::string rotatorinfo(Rotator& rot);

// The azimuth now, in degrees ("p").
double rotatorazimuth(Rotator& rot);

// The same in two halves, so that a poll can be sent and its answer taken at the next poll without
// waiting for it in between: the azimuth is that of the moment the question went out.
void rotatoraskazimuth(Rotator& rot);
double rotatorreadazimuth(Rotator& rot);

// Sends the rotator towards the azimuth ("P az 0").
void rotatorset(Rotator& rot, double azimuth);

// Stops the rotator ("S").
void rotatorstop(Rotator& rot);

void rotatorclose(Rotator& rot);

// What a Hamlib error code (the n of "RPRT -n") means.
std::string hamliberror(int code);

}  // namespace antscan
