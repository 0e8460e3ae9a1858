// The 4:2:2 module for OpenCL buffers.
#include "finishing/yuv422_conv_base.h"
#include "kernels/yuv422_conv.cl.h"
#include "opencl/kernel.h"

namespace talvo_plexa {
namespace {

constexpr uint32_t kPlanarPixelsPerItem = 4;
constexpr uint32_t kV210PixelsPerItem = 6;

// A plane's byte offset in units of `Element`, as the kernels take it. An offset of 4096 bytes is
// 2048 in cl_ushort but 256 in cl_uint4. The division drops any remainder, so the offset has to be
// a multiple of the element's size.
template <class Element>
uint32_t storageElements(const IVideoBuffer& buffer, uint32_t plane)
{
    return buffer.getStorageOffset(plane) / sizeof(Element);
}

class Yuv422Conv final : public Yuv422ConvBase {
public:
    Yuv422Conv() : Yuv422ConvBase(BufferType::ClBuffer) {}

    ModuleStatus uninitialize() override
    {
        // Also the clean-up after a failed start. copyLuma() goes by whether `oddLumaKernel_` is
        // set, so one left over from an odd width would misdirect a later run of even width.
        mode_ = Mode::None;
        oddLumaKernel_.release();
        kernel_.release();
        program_.release();
        return ModuleBase::uninitialize();
    }

private:
    enum class Mode { None, Planar, V210, PaddedV210 };

    /// Chroma stripes get the room of the input's.
    void completeOutputInfo(const VideoBufferDesc& input, ModuleOutputInfo& info) const override
    {
        // Starts at 1 because luma keeps the size that is already in `info.desc`.
        for (uint32_t p = 1; p < getPlaneCount(info.desc.format); ++p)
            info.desc.plane[p].size = input.plane[p].size;
    }

    ModuleStatus initializeBackEnd(const CommonParam& common, const Yuv422ConvParam& param) override
    {
        if (common.dstBufferType == BufferType::Host || !common.clResource)
            return parameterError();
        const ModuleStatus status = initializeCl(*common.clResource, common.srcDesc.plane[0].width, param);
        // A later step may fail when the program or a kernel already exists, so everything is
        // dropped. The status was taken first and still reports the cause.
        if (status != ModuleStatus::Ok)
            uninitialize();
        return status;
    }

    ModuleStatus initializeCl(const ClResource& resource, uint32_t width, const Yuv422ConvParam& param)
    {
        if (const cl_int code = buildProgram(program_, resource, kernels::yuv422_conv); code != CL_SUCCESS)
            return fail(ModuleStatus::ClError, "Failed to create program : %d", code);

        if (param.outputFormat == VideoFormat::V210) {
            // The padded form is for widths that do not fill the last v210 group. Mode and kernel
            // are chosen together, since packV210() derives the argument list from the mode.
            // `param.maxValue` plays no part in v210.
            const bool padded = width % getFormatPixelsPerGroup(VideoFormat::V210) != 0;
            mode_ = padded ? Mode::PaddedV210 : Mode::V210;
            return create(kernel_, padded ? "yuv422_conv_v210_ex" : "yuv422_conv_v210");
        }
        mode_ = Mode::Planar;
        // A cap beyond 16 bits means no cap: 100000 becomes 65535.
        maxval_ = static_cast<cl_int>(std::min<uint32_t>(param.maxValue, UINT16_MAX));
        if (width % 2 != 0)
            TALVO_PLEXA_TRY(create(oddLumaKernel_, "yuv422_copy_odd_luma"));
        return create(kernel_, "yuv422_conv_planar");
    }

    // Planar output takes three commands, one for each plane, and stops at the first that cannot
    // be enqueued. v210 takes a single one, because its words mix luma and chroma.
    ModuleStatus convert(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        if (mode_ == Mode::None)
            return ModuleStatus::InvalidState;
        if (mode_ != Mode::Planar)
            return packV210(queue, src, dst);
        TALVO_PLEXA_TRY(copyLuma(queue, src, dst));
        TALVO_PLEXA_TRY(filterChroma(queue, src, dst, 1));
        return filterChroma(queue, src, dst, 2);
    }

    ModuleStatus copyLuma(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst)
    {
        // With an odd width the output row is one sample longer than the input row: 5 columns
        // become 6, so the second row starts at 6 instead of 5. A flat copy would shift every row
        // after the first.
        if (oddLumaKernel_) {
            const uint32_t width = src.getPlaneWidth(0);
            return launch(queue, oddLumaKernel_, {width + 1, src.getDataLines(0)}, src.clMemory(0), dst.clMemory(0),
                          width, storageElements<cl_ushort>(src, 0), storageElements<cl_ushort>(dst, 0));
        }
        // Rows of equal length allow one copy of the whole stripe. Offsets and size are in bytes
        // here, not in elements as for the kernels. No event is requested, so success means that
        // the copy is enqueued, not that it is finished.
        return check(cl().clEnqueueCopyBuffer(queue, src.clMemory(0), dst.clMemory(0), src.getStorageOffset(0),
                                              dst.getStorageOffset(0), dst.getDataSize(0), 0, nullptr, nullptr),
                     "clEnqueueCopyBuffer");
    }

    ModuleStatus filterChroma(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst, uint32_t plane)
    {
        // The width of the 4:4:4 input plane. A width of 10 gives 3 items, the last with only 2
        // columns left, which is why the kernel also gets the width itself.
        const uint32_t width = src.getPlaneWidth(plane);
        return launch(queue, kernel_, {ceilDiv(width, kPlanarPixelsPerItem), src.getDataLines(0)}, src.clMemory(plane),
                      dst.clMemory(plane), maxval_, width, storageElements<cl_ushort>(src, plane),
                      storageElements<cl_ushort>(dst, plane));
    }

    ModuleStatus packV210(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst)
    {
        // One item for each group of six pixels, over all rows in one dimension. The output width
        // counts, as it includes the padding: 1296 columns and 2 rows give 216 * 2 = 432 items.
        const size_t items = size_t{dst.getPlaneWidth(0)} / kV210PixelsPerItem * src.getDataLines(0);
        const cl_uint4 offsets{{storageElements<cl_ushort>(src, 0), storageElements<cl_ushort>(src, 1),
                                storageElements<cl_ushort>(src, 2), storageElements<cl_uint4>(dst, 0)}};
        // The two v210 kernels differ only in their widths: the plain one takes the input's, the
        // padded one the input's and then the output's. Arguments go by position, so the widths
        // must stay between the buffers and the offsets.
        const auto launchWith = [&](auto... widths) {
            return launch(queue, kernel_, items, src.clMemory(0), src.clMemory(1), src.clMemory(2), dst.clMemory(0),
                          widths..., offsets);
        };
        return mode_ == Mode::V210 ? launchWith(src.getPlaneWidth(0))
                                   : launchWith(src.getPlaneWidth(0), dst.getPlaneWidth(0));
    }

    ModuleStatus create(ClKernel& kernel, const char* name)
    {
        return check(createKernel(kernel, program_, name), "clCreateKernel");
    }

    template <class... Args>
    ModuleStatus launch(cl_command_queue queue, const ClKernel& kernel, WorkSize items, const Args&... args)
    {
        // OpenCL captures the argument values when the kernel is enqueued, so filterChroma() can
        // set the same kernel up for the second chroma plane while the first is still pending.
        TALVO_PLEXA_TRY(check(setKernelArgs(kernel.get(), args...), "clSetKernelArg"));
        return check(enqueueKernel(queue, kernel.get(), items), "clEnqueueNDRangeKernel");
    }

    ModuleStatus check(cl_int code, const char* entryPoint)
    {
        return code == CL_SUCCESS ? ModuleStatus::Ok
                                  : fail(ModuleStatus::ClError, "Failed to %s() : %d", entryPoint, code);
    }

    Mode mode_ = Mode::None;
    ClProgram program_;
    ClKernel kernel_;
    ClKernel oddLumaKernel_; ///< Only for planar output of odd width.
    cl_int maxval_ = UINT16_MAX;
};

} // namespace

ModulePtr createYuv422Conv()
{
    return makeModule<Yuv422Conv>();
}

} // namespace talvo_plexa
