// A whole session at a glance: each cut's figures, the NEC model along every cut, and the
// directivity where the cuts cover the sphere (its picture: sessionpicture.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plpview/modelcut.h"
#include "plpview/necmodel.h"
#include "plpview/noise.h"
#include "plpview/pattern.h"
#include "plpview/sessionread.h"

namespace plpview {

struct SessionView {
    const Session* session = nullptr;
    std::vector<Figures> figures;          // one per cut
    std::optional<double> directivity;     // dBi
    std::string partialdirectivity;        // the one polarisation it takes, when it is partial
    std::string directivitynote;           // how it was found, or why it could not be
    const Model* model = nullptr;          // the NEC model beside the cuts, if any
    std::vector<ModelCut> models;          // the model along each cut
    std::vector<double> modeltopdbi;       // the model's strongest gain along each cut
    bool mirror = false;                   // an antenna symmetric up and down
    std::vector<std::string> warnings;     // a model at another frequency than the measurement
    std::optional<Noise> noise;            // the range's noise floor, when the session or --noise gives it
    double strongest = 0;                  // the session's strongest value
};

// The directivity of the whole turns (azimuth cuts of 360 degrees), when their elevations span 180
// degrees (90 with `mirror`, for an antenna symmetric up and down). The cut at elevation e reads the
// direction (cos e cos a, sin a, -sin e cos a): the cuts are circles of longitude e about the
// antenna's y' axis, a their latitude, so the sphere's element is |cos a| da de and the cut at
// e + 180 is the cut at e read at 180 - a. Power (the values squared) is interpolated linearly
// between the cuts and integrated on a 1-degree grid. With both polarisations covering the sphere
// it is the total power's (|E_H|^2 + |E_V|^2); with one, it is partial: `partial` names it ("H",
// "V", or "one polarisation" where the session does not say).
struct Directivity {
    std::optional<double> dbi;
    std::string partial;
    std::string note;  // how it was found, or why it could not be
};
Directivity sessiondirectivity(const Session& session, bool mirror);

// With a model, it is read along every cut, at the cut's polarisation, `front` added to φ. With a
// noise floor, the figures it limits are bounds and the model is compared only well above it.
SessionView viewsession(const Session& session, bool mirror, const Model* model = nullptr, double front = 0,
                        std::optional<Noise> noise = std::nullopt);

// One row per angle of the first cut; a column per cut, in dB against the session's strongest
// value, the other cuts interpolated at those angles (empty past a cut's end).
std::string sessioncsv(const Session& session);

std::vector<std::string> sessionlines(const SessionView& view);

}  // namespace plpview
