/*
 * Checks the managers that pass the stripes of a frame from a producer to a consumer. `paramFor`
 * gives a configuration that each type accepts, and the tests bend it or drive it through
 * `Manager`. The producer gets a destination buffer, sets its size and end-of-frame flag and
 * commits it; the consumer gets a source buffer and releases it. The tests cover refused
 * configurations, how many buffers each side may have, what a reset clears, and where a frame
 * ends.
 */
#include "tests/support/picture.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

using enum ModuleStatus;
using Type = BufferManagerType;

// A stripe of `paramFor` has 4 rows of 4 pixels of 4 bytes, so 4 * 4 * 4 = 64.
constexpr uint32_t kStripeBytes = 64;

BufferManagerParam paramFor(Type type)
{
    BufferManagerParam param{.managerType = type,
                             .desc = *describeStripes(VideoFormat::Rgba8, BufferType::Host, 4, 40, 4)};
    param.numBuffers = 4;
    // The margin type refuses a configuration without margin rows, and the fixed type one with
    // them, so only this type gets them.
    if (type == Type::Margin) {
        param.minSrcBuffers = 2;
        param.reservedDstBuffers = 1;
        param.marginRows = {2};
    }
    return param;
}

struct Manager {
    explicit Manager(const BufferManagerParam& param) : self(createBufferManager(param.managerType))
    {
        EXPECT_EQ(self->initialize(&param), Ok);
    }
    IBufferManager* operator->() { return self.get(); }

    // Gives the next free buffer, or null with status Ok when a ring has none. Asking takes
    // nothing: until a commit, the next call finds the buffer still free.
    IVideoBuffer* dst()
    {
        IVideoBuffer* buffer = nullptr;
        EXPECT_EQ(self->getDstBuffer(nullptr, &buffer), Ok);
        return buffer;
    }
    // Needs a free buffer, since it does not check for null. It returns the status of the commit,
    // so that a test can expect a refusal.
    ModuleStatus produce(bool endOfFrame = false, uint32_t bytes = kStripeBytes)
    {
        IVideoBuffer* buffer = dst();
        buffer->setDataSize(0, bytes);
        buffer->setEndOfFrame(endOfFrame);
        return self->commitDstBuffer(nullptr, buffer);
    }
    void consume()
    {
        IVideoBuffer* buffer = nullptr;
        ASSERT_EQ(self->getSrcBuffer(nullptr, &buffer), Ok);
        ASSERT_EQ(self->releaseSrcBuffer(nullptr, buffer), Ok);
    }

    std::unique_ptr<IBufferManager> self;
};

TEST(BufferManager, RefusesWrongConfigurations)
{
    struct Case {
        Type type;
        void (*damage)(BufferManagerParam&);
        ModuleStatus status;
        const char* text;
    };
    // Each case bends one setting or pair of settings. Three buffers for the source and two in
    // reserve are more than the four there are. The sizes are chosen to pass 32 bits: 4 buffers of
    // 0x40000000 bytes make 2^32, and 0x10000001 rows of 16 bytes make 2^32 + 16, which would wrap
    // to a harmless 16.
    const Case cases[] = {
        {Type::Fixed, [](auto& p) { p.marginRows[1] = 1; }, InvalidParameter, "Invalid parameter on line 372"},
        {Type::Fixed, [](auto& p) { p.minSrcBuffers = 3, p.reservedDstBuffers = 2; }, InvalidParameter,
         "Invalid parameter on line 382"},
        {Type::Fixed, [](auto& p) { p.desc.bufferType = BufferType::MetalBuffer; }, Unsupported, ""},
        {Type::View, [](auto& p) { p.desc.bufferType = BufferType::ClBuffer; }, InvalidParameter,
         "Invalid parameter on line 367"},
        {Type::Margin, [](auto& p) { p.marginRows = {}; }, InvalidState, "Invalid parameter on line 456"},
        {Type::Margin, [](auto& p) { p.reservedDstBuffers = 2; }, InvalidParameter, "Invalid parameter on line 471"},
        {Type::Margin, [](auto& p) { p.desc.plane[0].size = 0x40000000; }, InvalidParameter, "Buffer size too large"},
        {Type::Margin, [](auto& p) { p.marginRows[0] = UINT32_MAX; }, InvalidParameter, "Buffer size too large"},
        {Type::FullFrame, [](auto& p) { p.desc.plane[0].height = 0x10000001; }, InvalidParameter,
         "Buffer size too large"},
        {Type::User, [](auto& p) { p.pinnedMode = PinnedMode::HostWrites; }, InvalidParameter,
         "Invalid parameter on line 182"},
    };
    for (const Case& c : cases) {
        BufferManagerParam param = paramFor(c.type);
        c.damage(param);
        const auto manager = createBufferManager(c.type);
        EXPECT_EQ(manager->initialize(&param), c.status) << c.text;
        EXPECT_STREQ(manager->getErrorMessage(), c.text);
    }
    // The factory answers an unknown type with null, so there is no manager to ask for a message.
    EXPECT_EQ(createBufferManager(Type{5}), nullptr);
}

TEST(BufferManager, RingHoldsBackReservedAndUnripeBuffers)
{
    BufferManagerParam param = paramFor(Type::Fixed);
    param.minSrcBuffers = 2;
    param.reservedDstBuffers = 1;
    Manager ring(param);

    ring.produce();
    // One stripe is fewer than the two that the source side must have before it gets any.
    EXPECT_EQ(ring->getNumSrcAvailable(), 0u);
    ring.produce(false, 0);
    ring.produce();
    // The empty commit took no buffer, so two are filled. The source may have 2 - 2 + 1 = 1, and
    // the producer 4 - 2 - 1 = 1, as one stays in reserve.
    EXPECT_EQ(ring->getNumSrcAvailable(), 1u);
    EXPECT_EQ(ring->getNumDstAvailable(), 1u);
    // Two full stripes lie before this one, and the empty one moved nothing.
    EXPECT_EQ(ring.dst()->getDataOffset(0), 2 * kStripeBytes);
    ring.produce(true);
    // The end of the frame lifts the minimum, so all three stripes are ready. The fourth buffer is
    // the reserved one, so the producer gets null.
    EXPECT_EQ(ring->getNumSrcAvailable(), 3u);
    EXPECT_EQ(ring.dst(), nullptr);

    // A buffer that the ring did not hand out is refused on both sides.
    FixedVideoBuffer stranger;
    EXPECT_EQ(ring->commitDstBuffer(nullptr, &stranger), InvalidParameter);
    EXPECT_STREQ(ring->getErrorMessage(), "Invalid parameter on line 573");
    EXPECT_EQ(ring->releaseSrcBuffer(nullptr, &stranger), InvalidParameter);
    EXPECT_STREQ(ring->getErrorMessage(), "Invalid parameter on line 715");
}

TEST(BufferManager, ResetLeavesNothingOfTheLastFrame)
{
    for (const Type type : {Type::Fixed, Type::Margin, Type::FullFrame}) {
        Manager manager(paramFor(type));
        // Each turn leaves a finished stripe that nobody releases. Five turns are more than the
        // four buffers, so a reset that did not take the stripe back would run out of them.
        for (int frame = 0; frame < 5; ++frame) {
            ASSERT_EQ(manager->reset(nullptr), Ok);
            EXPECT_EQ(manager->getNumSrcAvailable(), 0u);
            EXPECT_EQ(manager.dst()->getDataOffset(0), 0u);
            EXPECT_FALSE(manager.dst()->isEndOfFrame());
            manager.produce(true);
        }
    }
}

TEST(BufferManager, MarginRingRefusesAShortStripeInMidFrame)
{
    Manager ring(paramFor(Type::Margin));
    // Half a stripe is two of its four rows, and the flag says that the frame goes on.
    EXPECT_EQ(ring.produce(false, kStripeBytes / 2), InvalidState);
}

TEST(BufferManager, FullFrameTakesNoStripePastTheFrame)
{
    // Ten stripes make the frame.
    Manager frame(paramFor(Type::FullFrame));
    for (int stripe = 0; stripe < 9; ++stripe)
        ASSERT_EQ(frame.produce(), Ok);
    // Nine stripes fill 576 of 640 bytes, so 65 more would end at 641. The refusal must not use up
    // the place, since a stripe of the right size is committed there next.
    EXPECT_EQ(frame.produce(false, kStripeBytes + 1), InvalidState);
    EXPECT_STREQ(frame->getErrorMessage(), "Stripe of 65 bytes ends past the frame");
    ASSERT_EQ(frame.produce(), Ok);

    IVideoBuffer* beyond = nullptr;
    // Past the end of the frame the status is an error, unlike a full ring, which gives null with
    // Ok.
    EXPECT_EQ(frame->getDstBuffer(nullptr, &beyond), InvalidState);
    EXPECT_EQ(beyond, nullptr);
    EXPECT_STREQ(frame->getErrorMessage(), "No stripe fits past the end of the frame");
}

TEST(BufferManager, WindowsCoverExactlyTheCallersPlane)
{
    Manager windows(paramFor(Type::User));
    // Two whole stripes and one byte, so the windows have 64, 64 and 1 bytes, and the last one
    // ends the frame. The alignment is needed because `reset` refuses a plane off a 16-byte
    // boundary.
    alignas(16) std::array<char, 2 * kStripeBytes + 1> plane;
    // The format has one plane, so the other two are not looked at.
    UserBuffers caller{{plane.data(), plane.data() + 1, plane.data() + 2}, {plane.size(), 1000, 1000}};
    ASSERT_EQ(windows->reset(&caller), Ok);

    for (const uint32_t bytes : {kStripeBytes, kStripeBytes, 1u}) {
        IVideoBuffer* window = windows.dst();
        EXPECT_EQ(window->getDataSize(0), bytes);
        EXPECT_EQ(window->isEndOfFrame(), bytes == 1);
        EXPECT_EQ(window->getPlaneAddress(1), nullptr);
        // Committed directly and not through `produce`, which would overwrite the size and the
        // flag that the manager has set.
        windows->commitDstBuffer(nullptr, window);
        windows.consume();
    }
    IVideoBuffer* beyond = nullptr;
    EXPECT_EQ(windows->getDstBuffer(nullptr, &beyond), InvalidState);
    EXPECT_STREQ(windows->getErrorMessage(), "Invalid parameter on line 116");

    // Eight bytes on, the plane is no longer on a 16-byte boundary.
    caller.plane[0] = plane.data() + 8;
    EXPECT_EQ(windows->reset(&caller), InvalidParameter);
    EXPECT_STREQ(windows->getErrorMessage(), "Buffer address must be aligned 16 Byte boundary");
}

} // namespace
} // namespace talvo_plexa::test
