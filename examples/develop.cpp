// Develops one camera-raw frame into a picture that any viewer shows:  develop <frame> <picture.ppm>

#include <talvo_plexa.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace talvo_plexa;

namespace {

struct Picture {
    uint32_t width;
    uint32_t height;
    std::vector<char> rgba; // Aligned to 16 bytes by the allocator, as the library needs.
};

std::vector<char> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), {}};
}

void writePpm(const std::string& path, const Picture& picture)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    for (size_t pixel = 0; pixel < picture.rgba.size(); pixel += 4)
        file.write(&picture.rgba[pixel], 3);
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

/// The library develops linear light; a display wants it through the sRGB curve.
std::vector<float> displayCurve()
{
    std::vector<float> curve(65536);
    for (size_t i = 0; i < curve.size(); ++i) {
        const double linear = static_cast<double>(i) / 65535;
        curve[i] = static_cast<float>(linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055);
    }
    return curve;
}

Picture develop(std::vector<char> frame)
{
    std::vector<float> curve = displayCurve(); // Must stay valid for as long as the handle uses it.

    const std::unique_ptr<TalvoPlexaInternal, void (*)(TalvoPlexaInternal*)> plexa(TalvoPlexaInternal::create(),
                                                                                   TalvoPlexaInternal::destroy);
    if (!plexa)
        throw std::bad_alloc();
    const auto check = [&](int result) {
        char text[256];
        if (result != RESULT_OK)
            throw std::runtime_error(plexa->getLastError(text, sizeof text));
    };

    // Some families cannot be told from a frame. A host names those by the clip's metadata, in a PlexaControlEx3.
    const auto frameSize = static_cast<uint32_t>(frame.size());
    BITSTREAM_TYPE type{};
    check(plexa->getBitstreamType(frame.data(), frameSize, &type));

    PlexaControlEx2 control{};
    control.process_mode = PROCESS_MODE_MATRIX;
    control.bitstream_type = type;
    control.output_resolution = OUTPUT_REZ_FULL;
    control.debayer_quality = DEBAYER_HIGH_QUALITY;
    control.kelvin = 5500;
    control.wl_weight = 1.0f;

    PlexaControlColorConv color{};
    color.in_black = 512; // The camera's black and white,
    color.in_white = 4608;
    color.oct_lut1d_enable = true; // through the curve,
    color.oct_lut1d_table_r = curve.data();
    color.oct_lut1d_in_max = 1.0f;
    color.output_format = COLOR_FORMAT_RGBA_U8; // to 0 and 255.
    color.out_white = 255;

    PlexaAttribute2 attribute{};
    check(plexa->getAttribute(&control, nullptr, &color, &attribute));
    Picture picture{attribute.width[0], attribute.height[0], std::vector<char>(attribute.size[0])};

    // A player initialises once for a clip, and then calls process() for each of its frames.
    check(plexa->initialize(&control, nullptr, &color));
    PlexaBuffer input{{frame.data()}, {frameSize}};
    PlexaBuffer output{{picture.rgba.data()}, {attribute.size[0]}};
    check(plexa->process(&input, &output));
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: develop <frame> <picture.ppm>\n";
        return 2;
    }
    try {
        writePpm(argv[2], develop(readFile(argv[1])));
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "develop: " << failure.what() << '\n';
        return 1;
    }
}
