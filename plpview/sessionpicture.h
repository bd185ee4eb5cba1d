// The picture of a whole session, for sessions of 2 to 20 cuts: an overview of the azimuth cuts on
// one polar diagram with its legend, a small labelled diagram of every cut (the model dashed on the
// same scale), a heat map of the level in the antenna's own frame, and the figures.
#pragma once

#include <string>

#include "plpview/sessionview.h"

namespace plpview {

// Every level is in dB against the session's strongest value; the model's against its strongest
// gain along any of the cuts. An azimuth cut is drawn by its angle, 0 at the top, clockwise; a
// vertical cut as seen from the antenna's left: the horizon in front to the right, straight down
// at the bottom, only where it was measured. The heat map's across is the bearing from the
// boresight (clockwise seen from above), its up the elevation above the antenna's horizontal plane;
// each direction is read from the azimuth cuts of the strongest polarisation that cover it.
std::string drawsession(const SessionView& view);

}  // namespace plpview
