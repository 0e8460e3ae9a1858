// Questions about a frame, a device or the running configuration.

#include "control/chain_rules.h"
#include "control/instance.h"
#include "control/resolution.h"
#include "control/validation.h"
#include "decoder/identification.h"
#include "opencl/device.h"

namespace talvo_plexa {
namespace {

/// The leading bytes of a ZELT frame that a decode for this output reads.
int countNeededBytes(const void* bitstream, const BitstreamFormat& format, uint32_t resolution, uint32_t quality,
                     uint32_t& size, ErrorText& error)
{
    if (!isKnownResolution(resolution))
        return error.fail(RESULT_INVALID_PARAMETER, "Unknown output_resolution %u", resolution);
    // The count goes into a local first, so the caller's size is written only on success.
    uint32_t bytes = 0;
    if (calcBitstreamSize(bitstream, getDecodeLevel(format, resolution, nullptr, quality), &bytes) != 0)
        return RESULT_INVALID_BITSTREAM;
    size = bytes;
    return RESULT_OK;
}

} // namespace

// Success means only that a type code was detected. The code may still be one that cannot be
// pinned to a type, which getBitstreamType checks for. On failure format is left as it was.
int TalvoPlexaImpl::identifyFrame(const void* bitstream, uint32_t size, BitstreamFormat& format)
{
    uint32_t type = 0;
    if (detectBitstreamType(bitstream, size, &type) != 0)
        return error_.fail(RESULT_INVALID_BITSTREAM, "Invalid bitstream type");
    format.setType(type);
    return RESULT_OK;
}

// Tells two failures apart: data that detection rejects, and data that it accepts without being
// able to name the group. The caller's group is written only when neither occurs.
int TalvoPlexaImpl::getBitstreamGroup(const void* bitstream, uint32_t size, BITSTREAM_GROUP* group)
{
    TALVO_PLEXA_CHECK(requirePointer(group, "Result", error_));
    uint32_t detected = 0;
    if (detectBitstreamGroup(bitstream, size, &detected) != 0)
        return error_.fail(RESULT_INVALID_BITSTREAM, "Invalid bitstream group type");
    // Codes above BITSTREAM_GRELL stand for no single group. This relies on it being the highest
    // enumerator that may be reported, and it keeps the cast below within the enumeration.
    if (detected > BITSTREAM_GRELL)
        return error_.fail(RESULT_NOT_IDENTIFIABLE,
                           "Bitstream group type cannot be identified. Please refer to MXF metadata.");
    *group = BITSTREAM_GROUP{detected};
    return RESULT_OK;
}

int TalvoPlexaImpl::getBitstreamType(const void* bitstream, uint32_t size, BITSTREAM_TYPE* type)
{
    TALVO_PLEXA_CHECK(requirePointer(type, "Result", error_));
    BitstreamFormat format;
    TALVO_PLEXA_CHECK(identifyFrame(bitstream, size, format));
    if (!format.isIdentifiable())
        return error_.fail(RESULT_NOT_IDENTIFIABLE,
                           "Bitstream type cannot be identified. Please refer to MXF metadata.");
    *type = format.getType();
    return RESULT_OK;
}

// The caller passes no length, so detection is told that kLayerTableEndBytes bytes are present;
// the buffer must hold at least that many. The checks on raw format, quality and resolution come
// before the layer sizes are read.
int TalvoPlexaImpl::getBitstreamSize(const void* bitstream, uint32_t resolution, uint32_t quality, uint32_t* size)
{
    TALVO_PLEXA_CHECK(requirePointer(size, "Result", error_));
    BitstreamFormat format;
    TALVO_PLEXA_CHECK(identifyFrame(bitstream, kLayerTableEndBytes, format));
    if (format.isRawFormat())
        return error_.fail(RESULT_INVALID_STATE, "getBitstreamSize is not available for bitstream type %s",
                           format.getTypeName());
    TALVO_PLEXA_CHECK(validateDebayerQuality(quality, resolution, format, error_));
    if (!isResolutionAvailable(format, resolution, true))
        return refuseResolution(resolution, format, error_);
    return countNeededBytes(bitstream, format, resolution, quality, *size, error_);
}

// For callers that know the image size: the group is detected from the frame, and group and size
// together give the format, so messages name a group and not a type. The same minimum of
// kLayerTableEndBytes readable bytes applies.
int TalvoPlexaImpl::getBitstreamSize(const void* bitstream, const ImageSizeInfo* imageSize, uint32_t resolution,
                                     uint32_t quality, uint32_t* size)
{
    TALVO_PLEXA_CHECK(requirePointer(size, "Result", error_));
    uint32_t group = 0;
    if (detectBitstreamGroup(bitstream, kLayerTableEndBytes, &group) != 0)
        return error_.fail(RESULT_INVALID_BITSTREAM, "Invalid bitstream group");
    // Tested after detection, so an unreadable frame is reported ahead of a missing image size.
    // This return sets no error text.
    if (!imageSize)
        return RESULT_INVALID_PARAMETER;

    BitstreamFormat format;
    format.setGroupAndSize(group, *imageSize);
    if (format.isRawFormat())
        return error_.fail(RESULT_INVALID_STATE, "getBitstreamSize is not available for bitstream group %s",
                           format.getGroupName());
    TALVO_PLEXA_CHECK(validateDebayerQuality(quality, resolution, format, error_));
    if (!isResolutionAvailable(format, resolution, true))
        return error_.fail(RESULT_INVALID_PARAMETER, "output_resolution %s not available for bitstream group %s",
                           getResolutionName(resolution), format.getGroupName());
    TALVO_PLEXA_CHECK(validateImageSize(format, error_));
    return countNeededBytes(bitstream, format, resolution, quality, *size, error_);
}

// A mode other than OpenCL or Metal is an invalid question and leaves the result untouched. Metal
// is a valid question whose answer is false, so it returns RESULT_OK without looking at the
// device.
int TalvoPlexaImpl::isDeviceSupported(DEVICE_MODE mode, void* device, bool* supported)
{
    TALVO_PLEXA_CHECK(requirePointer(supported, "Result", error_));
    if (mode != DEVICE_MODE_OPENCL && mode != DEVICE_MODE_METAL)
        return RESULT_INVALID_PARAMETER;
    *supported = false;
    if (mode == DEVICE_MODE_METAL)
        return RESULT_OK;
    // The result is already false here, so a null device gives both an error code and a defined
    // answer.
    if (!device)
        return RESULT_INVALID_PARAMETER;
    return checkOpenCLDevice(static_cast<cl_device_id>(device), supported, error_.buffer());
}

// The answer belongs to the running chain: sharpness is available exactly when the chain has a
// module for it. The initialisation check must come first, since chain_ is null without it.
int TalvoPlexaImpl::isSharpnessSupported(bool* supported)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    TALVO_PLEXA_CHECK(requirePointer(supported, "Result", error_));
    *supported = chain_->sharpnessModule != nullptr;
    return RESULT_OK;
}

// Reads only param_, which keeps its last values after deinitialize. Without the initialisation
// check it would answer for a configuration that has ended, or for the defaults before the first
// one.
int TalvoPlexaImpl::isWLmodeSupported(bool* supported)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    TALVO_PLEXA_CHECK(requirePointer(supported, "Result", error_));
    *supported = param_.format.hasWLMatrix();
    return RESULT_OK;
}

} // namespace talvo_plexa
