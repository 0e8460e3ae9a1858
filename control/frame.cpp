// One frame or picture: the checks of the caller's buffers, and the run.

#include "control/instance.h"
#include "decoder/identification.h"

namespace talvo_plexa {
namespace {

constexpr int kRefused = RESULT_INVALID_PARAMETER;

// Copies the addresses and sizes, not the pixels, which stay in the caller's memory.
UserBuffers toUserBuffers(const PlexaBuffer& buffer)
{
    return {std::to_array(buffer.address), std::to_array(buffer.size)};
}

int requireBuffers(const PlexaBuffer* input, const PlexaBuffer* output, ErrorText& error)
{
    TALVO_PLEXA_CHECK(requirePointer(input, "Input buffer", error));
    return requirePointer(output, "Output buffer", error);
}

} // namespace

// All checks come before runFrame, so a refused call processes no picture. The bitstream is a
// single plane: only address[0] and size[0] of the input are checked.
int TalvoPlexaImpl::develop(const PlexaBuffer* input, const PlexaBuffer* output)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    TALVO_PLEXA_CHECK(requireBuffers(input, output, error_));
    const void* bitstream = input->address[0];
    const uint32_t size = input->size[0];
    TALVO_PLEXA_CHECK(requirePointer(bitstream, "Input data address[0]", error_));
    if (const uint32_t largest = param_.format.getMaxBitstreamSize(); size > largest)
        return error_.fail(kRefused, "Input data size[0] %d exceeds max buffer size %d", size, largest);
    if (size == 0)
        return error_.fail(kRefused, "Input data size[0] cannot be 0");

    BitstreamFormat format;
    TALVO_PLEXA_CHECK(identifyFrame(bitstream, size, format));
    // The chain was built for param_.format, so the type found in this frame must fit it.
    if (!param_.format.isCompatible(format))
        return error_.fail(RESULT_INVALID_BITSTREAM, "Not bitstream type %s", param_.format.getTypeName());
    if (!format.isRawFormat() && size < kHeaderMatrixBytes)
        return error_.fail(RESULT_INVALID_BITSTREAM, "Input data size[0] %d is less than the frame header", size);
    TALVO_PLEXA_CHECK(updateFrameMetadata(bitstream));

    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        TALVO_PLEXA_CHECK(checkOutputPlane(*output, p));
    return runFrame(*input, *output);
}

// The input carries no length of its own, unlike a bitstream: the configured size and video format
// fix the bytes of each plane, and a larger buffer size is refused just like a smaller one.
int TalvoPlexaImpl::adjust(const PlexaBuffer* input, const PlexaBuffer* output)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    TALVO_PLEXA_CHECK(requireBuffers(input, output, error_));
    const auto [width, height] = param_.input_size;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // For example, a line of 7680 bytes and a height of 1080 call for exactly 8294400 bytes.
        // Where a plane's line has 0 bytes, its address may be null but its size must be 0 too.
        const uint32_t expected = getLineBytes(param_.inputVideoFormat(), width, p) * height;
        if (expected != 0 && !input->address[p])
            return error_.fail(kRefused, "Input data address[%d] cannot be NULL for input data size %d", p, expected);
        if (input->size[p] != expected)
            return error_.fail(kRefused, "Specified data size[%d] %d does not match %d", p, input->size[p], expected);
        TALVO_PLEXA_CHECK(checkOutputPlane(*output, p));
    }
    return runFrame(*input, *output);
}

// A frame whose matrix equals the one in param_ costs only the comparison. Otherwise a copy of the
// parameters takes the new matrix and goes to adopt, with updateColorConv as the step to apply.
int TalvoPlexaImpl::updateFrameMetadata(const void* bitstream)
{
    Matrix3x3 matrix;
    getHeaderMatrix(bitstream, matrix.data());
    if (matrix == param_.frame_matrix)
        return RESULT_OK;
    PlexaParam changed = param_;
    changed.frame_matrix = matrix;
    return adopt(changed, &TalvoPlexaImpl::updateColorConv);
}

// The needed size comes from the built chain. A larger buffer is accepted, and a plane that needs
// nothing may have a null address.
int TalvoPlexaImpl::checkOutputPlane(const PlexaBuffer& output, uint32_t plane)
{
    const uint32_t need = chain_->attribute.size[plane];
    if (need != 0 && !output.address[plane])
        return error_.fail(kRefused, "Output data address[%d] cannot be NULL", plane);
    if (output.size[plane] < need)
        return error_.fail(kRefused, "Output buffer size[%d] %d is less than data size %d", plane, output.size[plane],
                           need);
    return RESULT_OK;
}

int TalvoPlexaImpl::runFrame(const PlexaBuffer& input, const PlexaBuffer& output)
{
    // Both are locals passed by address, so the pipeline may use them only until its runFrame
    // returns.
    const UserBuffers source = toUserBuffers(input), destination = toUserBuffers(output);
    return chain_->toResult(chain_->pipeline.runFrame(&source, &destination), error_);
}

} // namespace talvo_plexa
