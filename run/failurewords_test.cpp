/*
 * Drives each device failure through losescut, failurewords and singlecutwords as a plain
 * std::exception, the way the run catches it. The expected single-cut words decide the rest: a
 * case ending in the lost-cut note must count as losing the cut, and failurewords must give the
 * same text without that ending. A runtime_error stands for every other failure.
 */
#include "run/failurewords.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "analyser/tracefailure.h"
#include "rotator/sweepfailure.h"

namespace antscan {
namespace {

// Each failure as the operator reads it, alone and as the end of a single cut.
TEST(FailureWords, EachFailureInTheOperatorsWords) {
    // Reached 90 of 180 degrees, in the order the message shows: from, reached, of.
    const Coverage half{0, 90, 180};
    const struct {
        const char* name;
        // Held as exception_ptr so cases of different types share one array and keep their
        // concrete type.
        std::exception_ptr failure;
        std::string words;  // of a single cut
    } cases[] = {
        {"silent", std::make_exception_ptr(CaptureFailure(CaptureFailure::Kind::silent, "/dev/ttyACM0", 2, 5)),
         "the analyser on port /dev/ttyACM0 fell silent after sending 2 of 5 readings; no plot file was written"},
        {"infinite", std::make_exception_ptr(CaptureFailure(CaptureFailure::Kind::infinite, "COM4", 2, 3)),
         "reading 3 of the sweep from the analyser on port COM4 is infinitely strong (the analyser sent its infinity "
         "mark), so the readings cannot be scaled; no plot file was written"},
        {"empty", std::make_exception_ptr(CaptureFailure(CaptureFailure::Kind::empty, "COM4", 0, 3)),
         "the analyser on port COM4 ended its reply without sending any readings; no plot file was written"},
        {"too weak", std::make_exception_ptr(ScaleFailure(ScaleFailure::Kind::tooweak, 99)),
         "every reading is too weak to scale (the strongest converts to 0 mV); no plot file was written"},
        {"reference", std::make_exception_ptr(ScaleFailure(ScaleFailure::Kind::reference, 400, true)),
         "the NORM reference level of 400 dB cannot serve as full scale (it converts to an infinite voltage); no plot "
         "file was written"},
        {"too strong", std::make_exception_ptr(ScaleFailure(ScaleFailure::Kind::toostrong, -300)),
         "a reading is too strong for the NORM reference of -300 dB (it scales beyond the largest number); no plot "
         "file was written"},
        {"lost at the start", std::make_exception_ptr(RotatorLost("lost the connection to rotctld at h:1 (reset)", {})),
         "lost the connection to rotctld at h:1 (reset) during the scan, with the antenna at its start when it was "
         "last seen; no plot file was written"},
        {"lost on the way", std::make_exception_ptr(RotatorLost("lost it", 123.45)),
         "lost it during the scan, with the antenna at 123.5 degrees when it was last seen; no plot file was written"},
        {"azimuth time", std::make_exception_ptr(CoverageShort(Axis::azimuth, 6, {0, 200.5, 360}, 60, 8)),
         "in the 6 s of the scan the antenna covered only 0.0 to 200.5 of the 360 degrees; set TROT = 8 or more (the "
         "rotator turned at about 60.0 degrees per second); no plot file was written"},
        {"vertical time", std::make_exception_ptr(CoverageShort(Axis::elevation, 8, half, 11.25, 18)),
         "in the 8 s of the scan the antenna covered only 0.0 to 90.0 of the 180 degrees; set TROT_VERTICAL = 18 or "
         "more (the rotator turned at about 11.2 degrees per second); no plot file was written"},
        {"no turn", std::make_exception_ptr(CoverageShort(Axis::azimuth, 6, {0, 0, 360}, 0, 0)),
         "in the 6 s of the scan the antenna covered only 0.0 to 0.0 of the 360 degrees; the rotator did not turn; no "
         "plot file was written"},
        {"stopped short", std::make_exception_ptr(StoppedShort(Axis::elevation, 174, 180, {0, 174, 180})),
         "the rotator came to rest at elevation 174.0, short of the 180 it was sent to, so the antenna covered only "
         "0.0 to 174.0 of the 180 degrees; no plot file was written"},
        {"other axis", std::make_exception_ptr(AxisMoved(Axis::azimuth, Axis::elevation, 360, 320)),
         "the azimuth moved from 360.0 to 320.0 degrees while the elevation turned (it must stay within 3.0 degrees); "
         "no plot file was written"},
        // Anything else is said as it is, and loses no cut.
        {"other", std::make_exception_ptr(std::runtime_error("the console input ended")), "the console input ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Rethrowing restores the concrete type, so the dynamic_casts in losescut and
            // failurewords see it through the base reference.
            std::rethrow_exception(c.failure);
        } catch (const std::exception& e) {
            EXPECT_EQ(singlecutwords(e), c.words);
            const std::string none = "; no plot file was written";
            // Whether a cut is lost is read off the expected words, so each case states it only
            // once.
            const bool lost = c.words.size() > none.size() && c.words.substr(c.words.size() - none.size()) == none;
            EXPECT_EQ(losescut(e), lost);
            // Worked: the azimuth time case gets "; set TROT = 8 or more (the rotator turned at
            // about 60.0 degrees per second)" from failurewords, and singlecutwords then adds the
            // lost-cut note after it.
            EXPECT_EQ(failurewords(e), lost ? c.words.substr(0, c.words.size() - none.size()) : c.words);
        }
    }
}

}  // namespace
}  // namespace antscan
