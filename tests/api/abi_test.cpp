// The binary interface, as a host that was compiled against an older header, or in another language, relies on it.

#include "tests/api/host.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>

namespace talvo_plexa::test {
namespace {

// These checks run at compile time, so a changed size stops the build.
static_assert(sizeof(TalvoPlexa) == 16 && sizeof(TalvoPlexaInternal) == 8 && sizeof(ColorAdjustment) == 8);

// Inside offsetof, kelvin names the member; on the right of the comparison it is the template
// parameter. The context pointer must fill the last eight bytes: for PlexaControl5 it lies at 64
// of 72.
template <class Control, size_t kelvin, size_t deviceMode, size_t size>
constexpr bool kDevelopLayout = (offsetof(Control, kelvin) == kelvin) &&
                                (offsetof(Control, device_mode) == deviceMode) &&
                                (offsetof(Control, opencl_context) == size - 8) && (sizeof(Control) == size);

static_assert(kDevelopLayout<PlexaControl5, 20, 48, 72> && kDevelopLayout<PlexaControlEx2, 20, 48, 72>);
// Here kelvin, device_mode and the total size are each 16 bytes further on than in PlexaControl5.
static_assert(kDevelopLayout<PlexaControl6, 36, 64, 88> && kDevelopLayout<PlexaControlEx3, 36, 64, 88>);
static_assert(kDevelopLayout<PlexaControlEx, 20, 44, 64>);
static_assert(offsetof(ColorAdjControl, device_mode) == 28 && sizeof(ColorAdjControl) == 48);
static_assert(offsetof(ColorAdjControl2, device_mode) == 28 && sizeof(ColorAdjControl2) == 48);
static_assert(offsetof(PlexaControlResizer, marker_thickness) == 36 && sizeof(PlexaControlResizer) == 48);
// Fields spread over the structure are checked, so that a member inserted or resized before one of
// them shifts it and fails the build.
static_assert(offsetof(PlexaControlColorConv, log2lin_lut1d_enable) == 96);
static_assert(offsetof(PlexaControlColorConv, ict_matrix33) == 220);
static_assert(offsetof(PlexaControlColorConv, asccdl_norm) == 364);
static_assert(offsetof(PlexaControlColorConv, hdr_luty_table) == 520 && sizeof(PlexaControlColorConv) == 576);
static_assert(offsetof(PlexaBuffer, size) == 24 && sizeof(PlexaBuffer) == 40);
static_assert(offsetof(PlexaAttribute, bytes_per_pixel) == 48 && sizeof(PlexaAttribute) == 64);
static_assert(offsetof(PlexaAttribute2, size) == 96 && sizeof(PlexaAttribute2) == 112);

/// A pointer to a virtual member holds one more than the member's offset in the virtual table.
template <class Signature>
size_t slotOf(Signature TalvoPlexa::*operation)
{
    // Relies on the Itanium C++ ABI, where such a pointer is two words and the first is the table
    // offset plus one. The third operation holds 17 on a 64-bit target, and (17 - 1) / 8 gives
    // slot 2.
    return (std::bit_cast<std::array<size_t, 2>>(operation)[0] - 1) / sizeof(void*);
}

TEST(BinaryInterface, VirtualOperationsKeepTheirSlots)
{
    using P = TalvoPlexa;
    // The order of this list is the expected order of the table, from slot 0 to 21. A compiled
    // host calls by slot, so an operation inserted or moved among these would make it call a
    // different one. Overloaded names need the signature spelled out to select one: getAttribute
    // is slot 5 for PlexaControl6 and slot 6 for PlexaControl5.
    const size_t slots[] = {
        slotOf<int(const void*, const ImageSizeInfo*, OUTPUT_RESOLUTION, DEBAYER_QUALITY, unsigned*) const>(
            &P::getBitstreamSize),
        slotOf<int(const void*, OUTPUT_RESOLUTION, DEBAYER_QUALITY, unsigned*) const>(&P::getBitstreamSize),
        slotOf(&P::getBitstreamType),
        slotOf(&P::getBitstreamGroup),
        slotOf(&P::isDeviceSupported),
        slotOf<int(const PlexaControl6*, PlexaAttribute*) const>(&P::getAttribute),
        slotOf<int(const PlexaControl5*, PlexaAttribute*) const>(&P::getAttribute),
        slotOf<int(const PlexaControl6*)>(&P::initialize),
        slotOf<int(const PlexaControl5*)>(&P::initialize),
        slotOf(&P::isInitialized),
        slotOf(&P::develop),
        slotOf(&P::setProcessMode),
        slotOf<int(unsigned, WHITE_BALANCE_MODE)>(&P::setKelvin),
        slotOf<int(unsigned)>(&P::setKelvin),
        slotOf(&P::setWhiteBalance),
        slotOf(&P::setSharpness),
        slotOf(&P::isSharpnessSupported),
        slotOf(&P::isWLmodeSupported),
        slotOf(&P::setOutputOrigin),
        slotOf(&P::getLastError),
        slotOf(&P::getVersion),
        slotOf(&P::deinitialize),
    };
    // The index in the list is itself the slot required, so a failure shows the first operation
    // that moved and those shifted after it.
    for (size_t expected = 0; expected < std::size(slots); ++expected)
        EXPECT_EQ(slots[expected], expected);
}

} // namespace
} // namespace talvo_plexa::test
