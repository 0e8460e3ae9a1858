// A few configurations that, between them, put every kind of stage into a chain.
#pragma once

#include "tests/api/host.h"

#include <functional>
#include <vector>

namespace talvo_plexa::test {

/// A handle with one request and one input. Once constructed, its own operations allocate nothing.
class Job {
public:
    virtual ~Job() = default;
    virtual int getAttribute() = 0;
    virtual int initialize() = 0;
    virtual bool isInitialized() const = 0;
    /// Into `output`.
    virtual int run() = 0;
    virtual void deinitialize() = 0;
    virtual std::string error() const = 0;

    // Kept between runs and written in place. A test that wants proof of a fresh frame has to
    // blank it first.
    Picture output;
};

// Ties a handle type to the control block that its initialize() takes, so that tests can drive
// either kind of handle through Job.
template <class Handle, class Control>
class HostJob final : public Job {
public:
    HostJob(const Request<Control>& request, Picture input)
        : request_(request), input_(std::move(input)), host_(request)
    {
        // The output gets its shape here, once. The handle is then deinitialised, so a new job has
        // no chain, and initialize() must come before run().
        output = host_.blankOutput();
        host_->deinitialize();
    }

    int getAttribute() override
    {
        // Only the status is of interest; the attribute itself is dropped.
        PlexaAttribute2 attribute;
        return host_.getAttribute(request_, attribute);
    }
    int initialize() override
    {
        // An absent resizer or colour block is passed as null. The pointers lead into request_,
        // which lives as long as the job, so initialize() can be repeated with the same request.
        const int result = host_->initialize(&request_.control, request_.resizer ? &*request_.resizer : nullptr,
                                             request_.color ? &*request_.color : nullptr);
        // Without a strength the stage sits out; a chain that lacks it refuses, which does no harm.
        if constexpr (std::is_same_v<Handle, TalvoPlexaInternal>)
            if (result == RESULT_OK)
                host_->setSharpness(100);
        // Still the status of initialize(): what setSharpness() answers is not looked at.
        return result;
    }
    bool isInitialized() const override { return host_->isInitialized(); }
    int run() override { return host_.run(input_, output); }
    void deinitialize() override { host_->deinitialize(); }
    std::string error() const override { return host_.error(); }

private:
    Request<Control> request_;
    Picture input_;
    Host<Handle, Control> host_;
};

// The values index the names in PrintTo, so both lists must keep the same order. A new kind also
// needs a case in makeJob, which otherwise returns null for it.
enum class JobKind {
    SmallDevelopment, ///< ZELT, high quality, sharpness, free size, marker, colour chain, v210.
    SmallAdjustment,  ///< Packed input, box filter, 4:2:2.
    FixedRatio,       ///< RAW, standard quality, fixed-ratio resizer, colour optimisation.
    DoubleBayer,
};

// An aggregate, so that {FixedRatio} alone means a job on the host and {FixedRatio, true} one on
// the device.
struct JobChoice {
    JobKind kind;
    bool onDevice = false;

    // GoogleTest finds this by argument-dependent lookup, and PrintToStringParamName makes test
    // names of it. The text must therefore be unique within a suite and hold only letters, digits
    // and underscores: {SmallDevelopment, true} becomes SmallDevelopmentOnOpenCL.
    friend void PrintTo(const JobChoice& choice, std::ostream* out)
    {
        constexpr const char* kNames[] = {"SmallDevelopment", "SmallAdjustment", "FixedRatio", "DoubleBayer"};
        *out << kNames[static_cast<int>(choice.kind)] << (choice.onDevice ? "OnOpenCL" : "");
    }
};

inline std::unique_ptr<Job> makeJob(JobChoice choice)
{
    const auto develop = [&](const DevelopRequest& request, const char* frame) {
        return std::make_unique<HostJob<TalvoPlexaInternal, PlexaControlEx3>>(
            choice.onDevice ? request.onDevice() : request, Picture(readTestData(frame)));
    };
    switch (choice.kind) {
    case JobKind::SmallDevelopment: {
        // The request holds only a pointer to the table, and the job outlives this call, hence
        // static. Nothing writes to it after its construction, so jobs on several threads can
        // share it.
        static std::vector<float> curve(65536, 0.25f);
        DevelopRequest request = yt41Request(544, 300, OUTPUT_REZ_FREE);
        request.control.debayer_quality = DEBAYER_HIGH_QUALITY;
        // The two directions shrink by different factors, 544 / 192 = 2.83 and 300 / 80 = 3.75,
        // which a fixed ratio could not give.
        request.resizer = {.output_width = 192,
                           .output_height = 80,
                           .marker_aspect_width = 1,
                           .marker_aspect_height = 1,
                           .marker_thickness = 2,
                           .marker_intensity = 1.0f};
        request.color = cameraColor(COLOR_FORMAT_V210);
        request.color->input_luty_enable = true;
        request.color->input_luty_table = curve.data();
        request.color->input_luty_in_max = 1.0f;
        return develop(request, "yt41_v1_544x300.frame");
    }
    case JobKind::SmallAdjustment: {
        AdjustRequest request = adjustRequest(64, 288, COLOR_FORMAT_ARGB_U16, COLOR_FORMAT_YUV422_U16);
        // Exactly half of 64 x 288 in each direction, so an output pixel covers 2 x 2 input
        // pixels.
        request.resizer->output_width = 32;
        request.resizer->output_height = 144;
        return std::make_unique<HostJob<ColorAdjustment, ColorAdjControl2>>(
            choice.onDevice ? request.onDevice() : request,
            Picture(VideoFormat::Argb16, 64, 288).fillWithNoise<uint8_t>(0, 256));
    }
    case JobKind::FixedRatio: {
        DevelopRequest request = developRequest(BITSTREAM_KB7_RAW, k2KSize, OUTPUT_REZ_HD_ENTIRE);
        request.control.process_mode = PROCESS_MODE_OPTIMIZED_MATRIX | PROCESS_MODE_FIXED_RATIO_RESIZER;
        return develop(request, "kb7_raw_2k.frame");
    }
    case JobKind::DoubleBayer:
        return develop(developRequest(BITSTREAM_KA9, kKa9Size, OUTPUT_REZ_QFHD), "ka9_raw.frame");
    }
    // Each enumerator has returned above, so only a value outside the enum gets here.
    return nullptr;
}

} // namespace talvo_plexa::test
