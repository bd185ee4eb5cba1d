// plpview: draws a .PLP polar plot file as an SVG picture (or writes its pattern as CSV) and prints
// the antenna's figures.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "antscan_version.h"
#include "plpview/pattern.h"
#include "plpview/plpfile.h"
#include "plpview/svg.h"

namespace {

void save(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    bool csv = false;
    const char* file = nullptr;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("plpview %s\n", ANTSCAN_VERSION);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0) {
            csv = true;
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            file = nullptr;
            break;
        }
    }
    if (!file) {
        std::fprintf(stderr, "usage: plpview [--csv] FILE.PLP | plpview --version\n");
        return 2;
    }
    try {
        const plpview::PlotFile plot = plpview::readplotfile(file);
        const plpview::Figures figures = plpview::analyse(plot.readings, plot.scan);
        std::filesystem::path out(file);
        out.replace_extension(csv ? ".csv" : ".svg");
        save(out, csv ? plpview::tocsv(plot) : plpview::drawsvg(plot, figures));
        std::printf("%s\n%s\n%s\n%s\nWrote %s\n", plpview::bearingtext(figures).c_str(),
                    plpview::beamwidthtext(figures).c_str(), plpview::fronttobacktext(figures).c_str(),
                    plpview::sidelobetext(figures).c_str(), out.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plpview: %s\n", e.what());
        return 1;
    }
}
