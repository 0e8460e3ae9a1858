/*
 * Puts together the kernel name, source text and build options for one job. A resize gets its
 * filter tables written as macros ahead of a shared polyphase source, so that the coefficients are
 * compiled in as constants. A crop uses its source unchanged and selects the sample types through
 * the options.
 */
#include "resize/resizer_program.h"

#include "kernels/resizer_crop.cl.h"
#include "kernels/resizer_polyphase.cl.h"

#include <charconv>

namespace talvo_plexa {
namespace {

// Starts with a space because it is appended to options that are already there.
constexpr char kNvidiaMathOptions[] = " -cl-mad-enable -cl-fast-relaxed-math";

std::string define(const std::string& name, const std::string& value)
{
    return "#define " + name + " " + value + "\n";
}

template <class Number>
std::string defineNumber(const std::string& name, Number value)
{
    // The cast lets enumerators, flags and sizes share this path; a flag becomes 0 or 1.
    return define(name, std::to_string(static_cast<int>(value)));
}

/// Exact, and unlike printf the same in whatever locale the host application has set.
std::string toLiteral(float value)
{
    // The shortest form that reads back as the same float has at most nine digits, so it fits with
    // its sign and exponent. 0.5 becomes 5e-01f, where the suffix keeps OpenCL from taking it for
    // a double.
    char text[32];
    const char* end = std::to_chars(text, std::end(text), value, std::chars_format::scientific).ptr;
    return std::string(text, end - text) + "f";
}

std::string defineFilter(const std::string& prefix, const FilterTable& filter)
{
    // Each phase becomes {first tap, order, {weights}}. All of them stay on one line, since a line
    // break would end the macro; the trailing commas are legal in an initialiser.
    std::string phases;
    for (int output = 0; output < filter.outputs; ++output) {
        const FilterPhase& phase = filter.phases[output];
        phases += '{' + std::to_string(filter.firstTap(output)) + ", ";
        phases += std::to_string(static_cast<int>(phase.vectorOrder)) + ", {";
        for (int tap = 0; tap < filter.taps; ++tap)
            phases += toLiteral(phase.weights[tap]) + ", ";
        phases += "}}, ";
    }
    std::string text = defineNumber(prefix + "INPUTS", filter.inputs);
    text += defineNumber(prefix + "OUTPUTS", filter.outputs);
    text += defineNumber(prefix + "TAPS", filter.taps);
    text += defineNumber(prefix + "CLAMPS_RINGING", filter.clampsRinging);
    return text + define(prefix + "PHASES", phases);
}

std::string makeResizeSource(const char* kernelName, const FamilyFilters& filters)
{
    // The macros must come before the kernel text that uses them. Both filters are followed
    // without a check, so the job must be a resize.
    std::string text = define("RESIZER_NAME", kernelName);
    text += defineNumber("MAX_BAND", kResizerWorkGroupSize);
    text += defineNumber("MAX_TAPS", kMaxFilterTaps);
    text += defineNumber("ORDER_ASCENDING", SumOrder::Ascending);
    text += defineNumber("ORDER_PAIRS_OUTWARD", SumOrder::PairsOutward);
    text += defineNumber("ORDER_CENTRE_ONLY", SumOrder::CentreOnly);
    text += defineFilter("COLUMN_", *filters.horizontal);
    text += defineFilter("ROW_", *filters.vertical);
    return text + kernels::resizer_polyphase;
}

const char* getResizeKernelName(uint32_t patternNumber, ResizeFamily family, bool floatInput)
{
    switch (family) {
    case ResizeFamily::HalfVertical: return "oclResizer_deana";
    case ResizeFamily::Half: return "oclResizer_div2";
    case ResizeFamily::FourToThree: return "oclResizer_6k";
    case ResizeFamily::SixteenToFifteen: return "oclResizer_15";
    case ResizeFamily::ThirtyTwoToFifteen: return "oclResizer_32";
    // The de-squeezes end here. With float input, 22 and 24 give the 26f name but 25 and 27 do
    // not, although getResizePattern finds the same entries for them, so the requested number
    // matters.
    default: return floatInput && patternNumber <= 24 ? "oclResizer_26f" : "oclResizer_26";
    }
}

} // namespace

ResizerProgram makeResizerProgram(uint32_t patternNumber, const ResizeJob& job, bool nvidia)
{
    const bool floatInput = job.srcFormat == VideoFormat::RgbF32;
    ResizerProgram program;
    if (job.family) {
        program.kernelName = getResizeKernelName(patternNumber, *job.family, floatInput);
        program.source = makeResizeSource(program.kernelName, job.filters);
        // The space at the end separates this option from the next one.
        program.options = floatInput ? "-DFLOAT_INPUT " : "";
        program.options += nvidia ? "-DDUAL_LINE -DROTATEP" : "-DTRANSFER4";
    } else {
        program.kernelName = "kernel_crop";
        program.source = kernels::resizer_crop;
        program.options = floatInput ? "-DIN_TYPE=float -DOUT_TYPE=float2 -DDO_FLOAT" : "-DIN_TYPE=u16 -DOUT_TYPE=u32";
    }
    if (nvidia)
        program.options += kNvidiaMathOptions;
    return program;
}

} // namespace talvo_plexa
